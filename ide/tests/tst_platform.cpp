// The layer under the windows: file dialog filters, twips, the project
// file's reader and writer, and how files are read and written.
#include "Dialogs/qtdialogservice.h"
#include "Documents/textfile.h"
#include "Project/projectfile.h"
#include "Shared/twips.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test works in a temporary directory of its own: init() makes it, and cleanup() deletes it
// with its contents by dropping the pointer. File names can therefore repeat between tests.
class PlatformTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;

    QByteArray bytesOf(const QString& path) {
        // Opened without the Text flag, so "\r\n" arrives as the two bytes on disk. A file that
        // cannot be opened gives "<missing>", which keeps it apart from an empty one.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void init() { dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir.reset(); }

    void nameFilters_data();
    void nameFilters();
    void twips();
    void projectFileRoundTrip();
    void optionValue_data();
    void optionValue();
    void writeDocumentAddsOneLineEnd_data();
    void writeDocumentAddsOneLineEnd();
    void failedWriteKeepsOldFile();
    void readReportsReason();
};

// The input is a bar-separated run of caption and pattern pairs, and each pair becomes one Qt
// filter. "*.*" turns into "*", since in Qt's form "*.*" would ask for a dot in the name.
void PlatformTest::nameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("result");
    QTest::newRow("sources") << "All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|Text Files (*.txt)|*.txt"
                             << QStringList{"All Files (*)", "Orvik Files (*.bas)", "Text Files (*.txt)"};
    // The bar at the end must not produce a third, empty filter.
    QTest::newRow("trailing bar") << "All Files (*.*)|*.*|OStudio Files (*.ovp)|*.ovp|"
                                  << QStringList{"All Files (*)", "OStudio Files (*.ovp)"};
    // A caption without parentheses gets them added, and the ";" between patterns becomes a blank.
    QTest::newRow("two patterns") << "Code|*.bas;*.asm"
                                  << QStringList{"Code (*.bas *.asm)"};
}

void PlatformTest::nameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, result);
    QCOMPARE(QtDialogService::nameFilters(filter), result);
}

void PlatformTest::twips() {
    // The scale is 15 twips to a pixel: 1200 / 15 = 80, and 140 / 15 = 9.33 gives 9. The other
    // way, 86 * 15 = 1290 and 87 * 15 = 1305.
    QCOMPARE(twipsToPixels(1200), 80);
    QCOMPARE(twipsToPixels(140), 9);
    QCOMPARE(pixelsToTwips(86), 1290);
    QCOMPARE(pixelsToTwips(87), 1305);
}

void PlatformTest::projectFileRoundTrip() {
    ProjectFileContents c;
    c.maxObjects = "100";
    c.tempStringSize = "64000";
    c.basPaths = {"/p/a.bas", "/p/b.bas"};
    const QString text = ProjectFile::format(c);
    // The heading of the assembly list is written although that list is empty, and the last line
    // has its line end too.
    QCOMPARE(text, QString("Orvik Studio Project File\r\n100\r\n64000\r\n[Basic Files]\r\n"
                           "/p/a.bas\r\n/p/b.bas\r\n[Assembly Files]\r\n"));
    ProjectFileContents back;
    QVERIFY(ProjectFile::parse(text, back));
    QCOMPARE(back.basPaths, c.basPaths);
    QVERIFY(back.asmPaths.isEmpty());
    // Paths are taken whole, blanks and commas included.
    QVERIFY(ProjectFile::parse("Orvik Studio Project File\r\n1\r\n2\r\n[Basic Files]\r\n"
                               " /my dir/a, b.bas\r\n",
                               back));
    // "back" still held two paths from the parse before, so a single one here shows that parse()
    // replaces the list and does not add to it. The input also shows that the assembly heading may
    // be absent.
    QCOMPARE(back.basPaths, QStringList{" /my dir/a, b.bas"});
    // "\\" separates directories in both lists.
    QVERIFY(ProjectFile::parse("Orvik Studio Project File\r\n1\r\n2\r\n[Basic Files]\r\n"
                               "\\tmp\\work\\subs.bas\r\n[Assembly Files]\r\nio\\x.asm\r\n",
                               back));
    QCOMPARE(back.basPaths, QStringList{"/tmp/work/subs.bas"});
    QCOMPARE(back.asmPaths, QStringList{"io/x.asm"});
}

// The value is the text before the first comma with the blanks around it removed: "64000, 5" gives
// "64000". It need not be a number, as the "many" row shows.
void PlatformTest::optionValue_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "100" << "100";
    QTest::newRow("print form") << " 100 " << "100";
    QTest::newRow("comma ends it") << "64000, 5" << "64000";
    QTest::newRow("text") << " many " << "many";
    QTest::newRow("empty") << "" << "";
}

void PlatformTest::optionValue() {
    QFETCH(QString, line);
    QFETCH(QString, value);
    QCOMPARE(ProjectFile::optionValue(line), value);
}

// A text gets "\r\n" at its end unless it already ends with just that pair. A lone CR does not
// count, so "A\r" becomes "A\r\r\n", and an empty text becomes a single line end.
void PlatformTest::writeDocumentAddsOneLineEnd_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("A") << "A" << QByteArray("A\r\n");
    QTest::newRow("already ended") << "A\r\n" << QByteArray("A\r\n");
    QTest::newRow("ends with CR only") << "A\r" << QByteArray("A\r\r\n");
    QTest::newRow("empty") << "" << QByteArray("\r\n");
    // One byte is written for each character. In UTF-8 these two would take four bytes.
    QTest::newRow("8-bit") << QString::fromLatin1("\xe9\xa0") << QByteArray("\xe9\xa0\r\n");
}

void PlatformTest::writeDocumentAddsOneLineEnd() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QString path = dir->filePath("d.bas");
    QString error;
    QVERIFY(TextFile::writeDocument(path, text, error));
    QCOMPARE(bytesOf(path), bytes);
}

void PlatformTest::failedWriteKeepsOldFile() {
    const QString path = dir->filePath("keep.bas");
    QString error;
    QVERIFY(TextFile::writeExact(path, "old\r\n", error));
    // With the write permission gone the write has to fail, say why in "error", and leave the old
    // bytes as they were.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    QVERIFY(!TextFile::writeExact(path, "new\r\n", error));
    QVERIFY(error.contains("read-only"));
    QCOMPARE(bytesOf(path), QByteArray("old\r\n"));
    // Write permission comes back before the test ends, as some systems refuse to delete a
    // read-only file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A missing parent directory is an error; it is not created on the way.
    QVERIFY(!TextFile::writeExact(dir->filePath("no/such/dir/x.bas"), "x", error));
    QVERIFY(!error.isEmpty());
    // Hidden files are listed as well, so a temporary file left behind by either failed write
    // would show up here.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.bas"});
}

void PlatformTest::readReportsReason() {
    // Filled beforehand, so that a failed read which cleared or changed the text would be noticed.
    QString text = "unchanged";
    QString error;
    QVERIFY(!TextFile::read(dir->filePath("none.bas"), text, error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(text, QString("unchanged"));
    // A directory is a path that exists but cannot be read as a file; the reason has to say so.
    QVERIFY(!TextFile::read(dir->path(), text, error));
    QVERIFY(error.contains("directory"));
    // The message is the action and the path on one line, then the reason after "\r\n".
    const QString msg = TextFile::failureText("Could not save", "/x/y.bas", "No space left");
    QCOMPARE(msg, QString("Could not save /x/y.bas\r\nNo space left"));
}

QTEST_MAIN(PlatformTest)
#include "tst_platform.moc"
