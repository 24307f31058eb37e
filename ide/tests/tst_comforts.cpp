#include <QTest>
class ComfortsTest : public QObject { Q_OBJECT };
QTEST_MAIN(ComfortsTest)
#include "tst_comforts.moc"
