#include <QTest>
class T : public QObject { Q_OBJECT private slots: void pending() { QSKIP("written next"); } };
QTEST_MAIN(T)
#include "tst_subbrowser.moc"
