// Document windows: numbering of unnamed documents, opening, saving (byte
// for byte), closing with and without changes, failures to read and write,
// the 26 slots, the clipboard, and the font and colour of all windows.
#include "fixture.h"

#include "Documents/documents.h"
#include "Editor/codeedit.h"
#include "Editor/editor.h"
#include "Main/commands.h"
#include "Main/mainframe.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QTest>
#include <QTextCursor>

using Answer = DialogService::Answer;

// Drives the main window's commands as a user would and checks the results in the editors, the
// recorded dialog calls and the bytes on disk. Tests share one Fixture, which is started before
// and finished after each test function and data row, so no documents carry over. Dialogs are
// scripted: a test queues the file name, font, colour or answer first and then gives the command
// that will ask for it. The order matters, since the command runs through its dialogs before
// control comes back to the test. A test that ends with unsaved documents usually queues one No
// for each and closes them itself.
class DocumentsTest : public QObject {
    Q_OBJECT
    Fixture f;

    // Opens a file through the open command rather than by a direct call. The name is queued
    // before the command so that the dialog finds it, and the window is then looked up by its
    // caption, which for an opened file is the full path. Callers check the result with QVERIFY
    // before using it, because a command that cannot be triggered gives nullptr.
    Editor* openFile(const QString& file) {
        f.dialogs.fileName(file);
        if (!f.trigger("open"))
            return nullptr;
        return f.editorCaptioned(file);
    }
    // Selects everything first, so the first typed character replaces the whole old text and the
    // rest follow it. The change goes through key events and therefore marks the document unsaved,
    // as typing does.
    void replaceAll(const QString& text) {
        f.activeText()->selectAll();
        QTest::keyClicks(f.activeText(), text);
    }

private slots:
    // Qt Test calls init before each test function, and again for each row of a data-driven one,
    // so a row can rely on slot 0 being free and on numbering starting at 1.
    void init() { f.start(); }
    // Runs after each test or row, even when it failed. The problems that finish returns are
    // joined into one message and fail that test, so a test must use up or account for what it
    // scripted.
    void cleanup() {
        const QStringList problems = f.finish();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // Qt Test runs the private slots in the order of these declarations, not of the definitions
    // below. A slot ending in _data is not run as a test; it fills the table for the slot of the
    // same name without the suffix.
    void untitledNumbering();
    void fileFormatIsKept_data();
    void fileFormatIsKept();
    void lossySaveShowsWhatWasWritten();
    void newDocumentHoldsTemplateAndIsUnsaved();
    void savingATextWritesCrLfOnce_data();
    void savingATextWritesCrLfOnce();
    void openAndSaveKeepsBytes_data();
    void openAndSaveKeepsBytes();
    void openedDocumentClosesWithoutQuestion();
    void pathOpensWithoutDialog();
    void editingMarksUnsaved();
    void closeAnswers_data();
    void closeAnswers();
    void cancelledOpenOrSaveChangesNothing();
    void saveFailureIsReportedAndKeepsChanges_data();
    void saveFailureIsReportedAndKeepsChanges();
    void failedSaveOnCloseKeepsWindowAndShutDown();
    void charactersBeyondEightBitsAreNotDroppedSilently_data();
    void charactersBeyondEightBitsAreNotDroppedSilently();
    void saveReplacesTheWholeFile();
    void readFailureIsReported();
    void twentySeventhDocumentIsRefused();
    void closedSlotIsReused();
    void clipboardCommands();
    void clipboardKeysUseTheService();
    void fontForAllSlots();
    void cancelledFontChangesNothing();
    void colourForAllSlots();
    void cancelledColourChangesNothing();
    void closedWindowStartsFromTemplate();
    void assemblyFilesAreColouredAsAssembly();
    void spareWindowsStayHidden();
};

// The number comes from a counter that only goes up, shared by both ways of giving the command.
// Documents 1 and 2 are made, 2 is closed, and the next is 3 although just one window is open at
// that moment.
void DocumentsTest::untitledNumbering() {
    QVERIFY(f.trigger("new"));
    QCOMPARE(f.active()->caption(), QString("Untitled (1)"));
    QVERIFY(f.press("New"));
    QCOMPARE(f.active()->caption(), QString("Untitled (2)"));
    // Closing does not give numbers back.
    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
    QVERIFY(f.trigger("new"));
    QCOMPARE(f.active()->caption(), QString("Untitled (3)"));
    QCOMPARE(f.openCount(), 2);
    // Documents 1 and 3 are still open and unsaved, so closing them all asks twice and needs two
    // answers.
    f.dialogs.answer(Answer::No);
    f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

// A fresh document counts as modified before a key is pressed, because its template text is not in
// any file. That is why closing it at once must bring up the question checked at the end.
void DocumentsTest::newDocumentHoldsTemplateAndIsUnsaved() {
    QVERIFY(f.trigger("new"));
    Editor* e = f.active();
    QCOMPARE(e->objectName(), QString("Editor"));
    QCOMPARE(e->text()->objectName(), QString("Text1"));
    QCOMPARE(e->tag(), QString("0"));
    QCOMPARE(e->text()->crlfText(), QString("' Orvik Studio v1.00\r\n"));
    // Either condition is enough, so the test also passes on a machine that has no Terminal font
    // and falls back to another fixed-pitch one.
    QVERIFY(e->text()->font().fixedPitch() || e->text()->font().family() == "Terminal");
    QCOMPARE(e->text()->font().pointSize(), 9);
    // The first document takes the lowest free slot, so its state is asked for under slot 0.
    QVERIFY(f.frame->documents().isModified(0));
    // Closing it at once asks.
    f.dialogs.answer(Answer::No);
    QVERIFY(e->closeByProgram());
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, DialogService::Icon::Exclamation);
    QCOMPARE(messages[0].buttons, DialogService::Buttons::YesNoCancel);
    QCOMPARE(messages[0].title, QString("Untitled (1)"));
    QCOMPARE(messages[0].text, QString("File has not been saved\r\nSave changes ?"));
}

// A \r in the typed column means the Return key. The rows pin down the rule for the end of the
// file: a last line without a line end gets one CR LF, so "A" becomes "A\r\n", and a text that
// already ends in one does not get a second, so "A\r" also becomes "A\r\n".
void DocumentsTest::savingATextWritesCrLfOnce_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("A") << "A" << QByteArray("A\r\n");
    QTest::newRow("two lines") << "A\rB" << QByteArray("A\r\nB\r\n");
    QTest::newRow("ends with a line end") << "A\r" << QByteArray("A\r\n");
}

void DocumentsTest::savingATextWritesCrLfOnce() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    QVERIFY(f.trigger("new"));
    // The template is selected so that the first key replaces it; otherwise its comment line would
    // be part of the saved bytes.
    f.activeText()->selectAll();
    for (QChar c : typed) {
        if (c == '\r')
            QTest::keyClick(f.activeText(), Qt::Key_Return);
        else
            QTest::keyClicks(f.activeText(), QString(c));
    }
    const QString target = f.path("a.bas");
    f.dialogs.fileName(target);
    QVERIFY(f.trigger("saveas"));
    const auto call = f.dialogs.calls().last();
    QCOMPARE(call.kind, QString("save"));
    QCOMPARE(call.text, QString("All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|Text Files (*.txt)|*.txt"));
    QCOMPARE(call.flags, 2054);
    QCOMPARE(Fixture::readBytes(target), bytes);
    // A successful save under a new name gives the document that path as its caption, clears the
    // unsaved state and leaves the plain save command enabled.
    QCOMPARE(f.active()->caption(), target);
    QVERIFY(!f.frame->documents().isModified(0));
    QVERIFY(f.entry("save")->isEnabled());
}

// The contents column is the file before opening, the saved column the file after an immediate
// save with no edit. They differ in two rows only: "PRINT 1" gains its missing CR LF, and an empty
// file becomes a single CR LF.
void DocumentsTest::openAndSaveKeepsBytes_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("one line") << QByteArray("A\r\n") << QByteArray("A\r\n");
    QTest::newRow("program")
        << QByteArray("' x\r\nPRINT \"hi\"\r\nSUB Init\r\nEND SUB\r\n")
        << QByteArray("' x\r\nPRINT \"hi\"\r\nSUB Init\r\nEND SUB\r\n");
    QTest::newRow("empty lines at the end") << QByteArray("A\r\n\r\n\r\n") << QByteArray("A\r\n\r\n\r\n");
    QTest::newRow("8-bit bytes") << QByteArray("\xa0\xff\x80\xe9 \x01\t\r\n")
                                 << QByteArray("\xa0\xff\x80\xe9 \x01\t\r\n");
    QTest::newRow("no line end") << QByteArray("PRINT 1") << QByteArray("PRINT 1\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("\r\n");
}

// The file is saved without being touched, so any difference comes from reading or writing alone.
void DocumentsTest::openAndSaveKeepsBytes() {
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, saved);
    const QString file = f.writeFile("p.bas", contents);
    Editor* e = openFile(file);
    QVERIFY(e);
    // Latin-1 maps each byte 0 to 255 to the character with the same number, so converting back
    // shows whether a byte was changed on reading. The text must equal the original contents here;
    // a missing last line end is added only on saving.
    QCOMPARE(e->text()->crlfText().toLatin1(), contents);
    QVERIFY(f.trigger("save"));
    QCOMPARE(Fixture::readBytes(file), saved);
}

void DocumentsTest::pathOpensWithoutDialog() {
    const QString file = f.writeFile("named.bas", "PRINT \"a\"\r\n");
    QVERIFY(f.frame->documents().openPath(file));
    QVERIFY(f.dialogs.calls().isEmpty());
    Editor* e = f.editorCaptioned(file);
    QVERIFY(e);
    QCOMPARE(f.active(), e);
    QVERIFY(!f.frame->documents().isModified(e->slot()));
    // A file that cannot be read is reported, and no window is made.
    f.dialogs.answer(Answer::Ok);
    QVERIFY(!f.frame->documents().openPath(file + ".missing"));
    // The successful open made no dialog call, so the one call counted here is the failure
    // message, and the open count still covers just the first file.
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.openCount(), 1);
}

void DocumentsTest::openedDocumentClosesWithoutQuestion() {
    const QString file = f.writeFile("game.bas", "' game\r\nPRINT \"x\" ; comment\r\nFOR i = 1 TO 10\r\n");
    Editor* e = openFile(file);
    QVERIFY(e);
    const auto open = f.dialogs.calls().last();
    QCOMPARE(open.kind, QString("open"));
    QCOMPARE(open.text, QString("All Files (*.*)|*.*|Orvik Files (*.bas)|*.bas|Text Files (*.txt)|*.txt"));
    QCOMPARE(open.flags, 4100);
    QCOMPARE(e->caption(), file);
    QCOMPARE(f.active(), e);
    // Colouring runs from the event loop after the text is loaded. Without this call the next
    // check would pass before colouring had a chance to run, and would not show that changing
    // formats leaves the document unmodified.
    QCoreApplication::processEvents(); // let the colouring run
    QVERIFY(!f.frame->documents().isModified(e->slot()));
    // The open dialog itself was recorded, so the record is emptied first; an empty list after
    // closing then means that no question was asked.
    f.dialogs.clearCalls();
    QVERIFY(e->closeByProgram());
    QVERIFY(f.dialogs.calls().isEmpty());
    QCOMPARE(f.openCount(), 0);
}

// One typed letter is enough to bring up the question on closing, and answering No must leave the
// bytes on disk as they were.
void DocumentsTest::editingMarksUnsaved() {
    Editor* e = openFile(f.writeFile("a.bas", "A\r\n"));
    QVERIFY(e);
    f.typeText("B");
    QVERIFY(f.frame->documents().isModified(e->slot()));
    f.dialogs.answer(Answer::No);
    QVERIFY(e->closeByProgram());
    QCOMPARE(f.dialogs.messages().size(), 1);
    QCOMPARE(Fixture::readBytes(f.path("a.bas")), QByteArray("A\r\n"));
}

// In saveName, "" means that no save dialog is expected and "-" means that the dialog comes up and
// is cancelled. "<missing>" is what reading a file that does not exist has to compare equal to.
// Cancelling the save dialog after Yes must count as cancelling the close, since the text would
// otherwise be lost.
void DocumentsTest::closeAnswers_data() {
    QTest::addColumn<bool>("named");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveName"); // the save dialog's answer, for unnamed
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("onDisk");
    // The final CR LF of the original leaves an empty last line. The typed B lands there, and
    // saving ends that line, so "A\r\n" becomes "A\r\nB\r\n".
    const QByteArray edited("A\r\nB\r\n");
    const QByteArray original("A\r\n");
    QTest::newRow("named, Yes") << true << int(Answer::Yes) << "" << true << edited;
    QTest::newRow("named, No") << true << int(Answer::No) << "" << true << original;
    QTest::newRow("named, Cancel") << true << int(Answer::Cancel) << "" << false << original;
    QTest::newRow("unnamed, Yes") << false << int(Answer::Yes) << "new.bas" << true
                                  << QByteArray("' Orvik Studio v1.00\r\nB\r\n");
    QTest::newRow("unnamed, Yes, dialog cancelled")
        << false << int(Answer::Yes) << "-" << false << QByteArray("<missing>");
    QTest::newRow("unnamed, No") << false << int(Answer::No) << "" << true << QByteArray("<missing>");
}

void DocumentsTest::closeAnswers() {
    QFETCH(bool, named);
    QFETCH(int, answer);
    QFETCH(QString, saveName);
    QFETCH(bool, closed);
    QFETCH(QByteArray, onDisk);
    // For the unnamed rows this is where a save would put the file, so reading it later shows
    // whether anything was written.
    QString file = f.path("new.bas");
    if (named) {
        file = f.writeFile("a.bas", "A\r\n");
        QVERIFY(openFile(file));
    } else {
        QVERIFY(f.trigger("new"));
    }
    Editor* e = f.active();
    f.typeText("B");
    // The answers are queued in the order of the dialogs: the question about saving first, then
    // the file name if a save dialog will follow.
    f.dialogs.answer(Answer(answer));
    if (saveName == "-")
        f.dialogs.fileName(QString());
    else if (!saveName.isEmpty())
        f.dialogs.fileName(f.path(saveName));
    const bool result = e->closeByProgram();
    QCOMPARE(result, closed);
    QCOMPARE(f.openCount(), closed ? 0 : 1);
    QCOMPARE(Fixture::readBytes(file), onDisk);
    // A refused close must leave the window visible and the text still marked unsaved. The second
    // close with No then clears the window away before the row ends.
    if (!closed) {
        QVERIFY(!e->isHidden());
        QVERIFY(f.frame->documents().isModified(e->slot()));
        f.dialogs.answer(Answer::No);
        QVERIFY(e->closeByProgram());
    }
}

// An empty QString scripted as the file name is the dialog being cancelled. The commands still
// count as carried out, so trigger returns true; what must not change is the number of windows,
// the caption, the unsaved state and the directory.
void DocumentsTest::cancelledOpenOrSaveChangesNothing() {
    f.dialogs.fileName(QString());
    QVERIFY(f.trigger("open"));
    QCOMPARE(f.openCount(), 0);
    QVERIFY(f.trigger("new"));
    f.dialogs.fileName(QString());
    QVERIFY(f.trigger("saveas"));
    QCOMPARE(f.active()->caption(), QString("Untitled (1)"));
    QVERIFY(f.frame->documents().isModified(0));
    QVERIFY(QDir(f.dir->path()).entryList(QDir::Files).isEmpty());
    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
}

// Three targets that cannot be written, each for a different cause. The reason column is only a
// fragment of the message and is matched without regard to case, so the wording around it is free
// to change.
void DocumentsTest::saveFailureIsReportedAndKeepsChanges_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing directory") << "nodir/a.bas" << "directory does not exist";
    QTest::newRow("read-only file") << "ro.bas" << "read-only";
    QTest::newRow("a directory") << "sub" << "directory";
}

void DocumentsTest::saveFailureIsReportedAndKeepsChanges() {
    QFETCH(QString, target);
    QFETCH(QString, reason);
    // The directory and the read-only file are made for all rows, which lets the listing below
    // expect the same result whichever target was used.
    QDir(f.dir->path()).mkdir("sub");
    const QString ro = f.writeFile("ro.bas", "old\r\n");
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const QString path = f.path(target);

    QVERIFY(f.trigger("new"));
    f.dialogs.fileName(path);
    QVERIFY(f.trigger("saveas"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, DialogService::Icon::Stop);
    QVERIFY2(messages[0].text.contains(path), qPrintable(messages[0].text));
    QVERIFY2(messages[0].text.contains(reason, Qt::CaseInsensitive), qPrintable(messages[0].text));
    // Nothing changed: the caption, the unsaved state and the read-only file.
    QCOMPARE(f.active()->caption(), QString("Untitled (1)"));
    QVERIFY(f.frame->documents().isModified(0));
    QCOMPARE(Fixture::readBytes(ro), QByteArray("old\r\n"));
    // Hidden files are listed too, so a temporary file left over from the failed save would show
    // up. The directory "sub" does not appear because only files are asked for.
    QStringList left = QDir(f.dir->path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{"ro.bas"});

    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
    // Write permission is given back because some platforms refuse to delete a read-only file,
    // which would get in the way of removing the test directory.
    QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Exit asks about the changed document, Yes starts a save, and the save fails on the read-only
// file. That failure must stop the whole shutdown: the frame stays visible, the window stays open
// and the edit stays unsaved.
void DocumentsTest::failedSaveOnCloseKeepsWindowAndShutDown() {
    const QString file = f.writeFile("a.bas", "A\r\n");
    QVERIFY(openFile(file));
    f.typeText("B");
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    f.dialogs.answer(Answer::Yes); // save changes: but the file is read-only
    QVERIFY(f.trigger("exit"));
    // The first message is the question about saving, the second the report of the failed write,
    // which has to name the file.
    QCOMPARE(f.dialogs.messages().size(), 2);
    QVERIFY(f.dialogs.messages()[1].text.contains(file));
    QVERIFY(f.frame->isVisible());
    QCOMPARE(f.openCount(), 1);
    QVERIFY(f.frame->documents().isModified(f.active()->slot()));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
    QCOMPARE(Fixture::readBytes(file), QByteArray("A\r\n"));
}

// With No, the file keeps its old bytes for both commands. With Yes, the text "A", line end, "x
// é€" is written as "A\r\nx \xe9?\r\n": é fits in one byte as E9, € does not and becomes "?".
void DocumentsTest::charactersBeyondEightBitsAreNotDroppedSilently_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("save, no") << "save" << int(Answer::No) << QByteArray("old\r\n");
    QTest::newRow("save, yes") << "save" << int(Answer::Yes) << QByteArray("A\r\nx \xe9?\r\n");
    QTest::newRow("save as, no") << "saveas" << int(Answer::No) << QByteArray("old\r\n");
}

void DocumentsTest::charactersBeyondEightBitsAreNotDroppedSilently() {
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(QByteArray, bytes);
    const QString file = f.writeFile("e.bas", "old\r\n");
    QVERIFY(openFile(file));
    f.activeText()->selectAll();
    f.activeText()->insertPlainText(QString::fromUtf8("A\nx \u00e9\u20ac"));
    // Save as is pointed at the file already open, so both commands lead to the same path and the
    // same expected title.
    if (command == "saveas")
        f.dialogs.fileName(file);
    f.dialogs.answer(Answer(answer));
    QVERIFY(f.trigger(command));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].buttons, DialogService::Buttons::YesNo);
    QCOMPARE(messages[0].title, file);
    QCOMPARE(messages[0].text,
             QString::fromUtf8("The text holds characters that an 8-bit file cannot hold,\r\n"
                               "the first one \"\u20ac\" in line 2. They would be written as \"?\".\r\n"
                               "Save anyway ?"));
    QCOMPARE(Fixture::readBytes(file), bytes);
    const int slot = f.active()->slot();
    // The document stays modified exactly when the save was refused; after Yes it counts as saved
    // even though a character was replaced.
    QCOMPARE(f.frame->documents().isModified(slot), answer == int(Answer::No));
    // Refused, the character is shown to the user.
    if (answer == int(Answer::No))
        QCOMPARE(f.activeText()->crlfSelectedText(), QString::fromUtf8("\u20ac"));
}

// The new text is shorter than the old one, so writing over the file without cutting it off would
// leave the tail of the first version behind.
void DocumentsTest::saveReplacesTheWholeFile() {
    const QString file = f.writeFile("a.bas", "a long first version\r\nof the file\r\n");
    QVERIFY(openFile(file));
    replaceAll("B");
    QVERIFY(f.trigger("save"));
    QCOMPARE(Fixture::readBytes(file), QByteArray("B\r\n"));
    // Written through a temporary file: nothing else is left beside it.
    QCOMPARE(QDir(f.dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.bas"});
}

void DocumentsTest::readFailureIsReported() {
    const QString missing = f.path("missing.bas");
    f.dialogs.fileName(missing);
    QVERIFY(f.trigger("open"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].icon, DialogService::Icon::Stop);
    QVERIFY(messages[0].text.contains(missing));
    QCOMPARE(f.openCount(), 0);
    // With no document open there is nothing to save, and a failed open must not enable the
    // command.
    QVERIFY(!f.entry("saveas")->isEnabled());
}

// Fills all slots, then checks that both new and open are turned down with a message. The numbers
// run on afterwards: 26 documents were made, the refused one is not counted, and the one made
// after a close is 27.
void DocumentsTest::twentySeventhDocumentIsRefused() {
    for (int i = 0; i < 26; ++i)
        QVERIFY(f.trigger("new"));
    QCOMPARE(f.openCount(), 26);
    QCOMPARE(f.active()->caption(), QString("Untitled (26)"));
    QVERIFY(f.trigger("new"));
    const auto messages = f.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QString("All 26 document windows are in use"));
    QCOMPARE(f.openCount(), 26);
    QCOMPARE(f.active()->caption(), QString("Untitled (26)"));
    // The open command asks for no file either.
    f.dialogs.clearCalls();
    QVERIFY(f.trigger("open"));
    QCOMPARE(f.dialogs.calls().size(), 1);
    QCOMPARE(f.dialogs.calls()[0].kind, QString("message"));
    // The refused document took no number.
    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
    QVERIFY(f.trigger("new"));
    QCOMPARE(f.active()->caption(), QString("Untitled (27)"));
    // One document was closed and one added, so 26 unsaved documents are open again and each asks
    // once.
    for (int i = 0; i < 26; ++i)
        f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

// Slot and number are separate. Three documents take slots 0, 1 and 2; closing the middle one
// frees slot 1, and the next document gets that slot, as its tag shows, but the number 4.
void DocumentsTest::closedSlotIsReused() {
    QVERIFY(f.trigger("new"));
    QVERIFY(f.trigger("new"));
    QVERIFY(f.trigger("new"));
    Editor* second = f.frame->documents().editor(1);
    f.dialogs.answer(Answer::No);
    QVERIFY(second->closeByProgram());
    QVERIFY(!f.frame->documents().slotUsed(1));
    QVERIFY(f.trigger("new"));
    QCOMPARE(f.active()->tag(), QString("1"));
    QCOMPARE(f.active()->caption(), QString("Untitled (4)"));
    for (int i = 0; i < 3; ++i)
        f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

// Positions count a line end as two characters, CR and LF, whatever the editor holds internally.
// In "one two\r\nthree\r\n" position 4 is the t of "two", and 7 characters from there are "two",
// CR, LF and "th".
void DocumentsTest::clipboardCommands() {
    Editor* e = openFile(f.writeFile("a.bas", "one two\r\nthree\r\n"));
    QVERIFY(e);
    CodeEdit* t = e->text();
    t->setCrlfSelection(4, 3);
    QVERIFY(f.trigger("Copy"));
    QCOMPARE(f.dialogs.clipboard, QString("two"));
    QCOMPARE(t->crlfText(), QString("one two\r\nthree\r\n"));
    // Across a line end the clipboard holds CR LF.
    t->setCrlfSelection(4, 7);
    QVERIFY(f.press("Cut"));
    QCOMPARE(f.dialogs.clipboard, QString("two\r\nth"));
    QCOMPARE(t->crlfText(), QString("one ree\r\n"));
    t->setCrlfSelection(0, 3);
    QVERIFY(f.trigger("paste"));
    // Pasting replaces the selected "one" with "two\r\nth", which turns the clipboard's CR LF back
    // into a real line break.
    QCOMPARE(t->crlfText(), QString("two\r\nth ree\r\n"));
    f.dialogs.clipboard = "X";
    QVERIFY(f.press("Paste"));
    // The paste leaves the cursor behind the inserted text, so with nothing selected the X goes
    // right after "th".
    QCOMPARE(t->crlfText(), QString("two\r\nthX ree\r\n"));
    f.dialogs.clipboard.clear();
    t->setCrlfSelection(0, 3);
    QVERIFY(f.press("Copy"));
    QCOMPARE(f.dialogs.clipboard, QString("two"));
    f.dialogs.answer(Answer::No);
    QVERIFY(e->closeByProgram());
}

// The keyboard shortcuts must go through the same scripted clipboard as the commands. If the
// editor's built-in handling of Ctrl+C and Ctrl+X took over, the text would go to the system
// clipboard and these comparisons would fail.
void DocumentsTest::clipboardKeysUseTheService() {
    Editor* e = openFile(f.writeFile("k.bas", "alpha beta\r\n"));
    QVERIFY(e);
    CodeEdit* t = e->text();
    t->setFocus();
    // Focus may arrive only after some events have been handled, so the check is repeated for a
    // while instead of made once.
    QTRY_VERIFY(t->hasFocus());
    t->setCrlfSelection(6, 4);
    QTest::keyClick(t, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.dialogs.clipboard, QString("beta"));
    t->setCrlfSelection(0, 5);
    QTest::keyClick(t, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(f.dialogs.clipboard, QString("alpha"));
    QCOMPARE(t->crlfText(), QString(" beta\r\n"));
    f.dialogs.answer(Answer::No);
    QVERIFY(e->closeByProgram());
}

void DocumentsTest::fontForAllSlots() {
    QVERIFY(f.trigger("new"));
    QVERIFY(f.trigger("new"));
    QFont chosen("DejaVu Serif", 14);
    chosen.setBold(true);
    chosen.setItalic(true);
    f.dialogs.font(chosen);
    QVERIFY(f.trigger("Font"));
    QCOMPARE(f.dialogs.calls().last().kind, QString("font"));
    QCOMPARE(f.dialogs.calls().last().flags, 65537);
    // A failing comparison returns from this lambda and not from the test, but Qt Test still
    // records the failure.
    auto check = [&](Editor* e) {
        const QFont font = e->text()->font();
        QCOMPARE(font.family(), QString("DejaVu Serif"));
        QCOMPARE(font.pointSize(), 14);
        QVERIFY(font.bold());
        QVERIFY(font.italic());
    };
    check(f.frame->documents().editor(0));
    check(f.frame->documents().editor(1));
    // A third document in a fresh slot shows it too, and so does every slot.
    QVERIFY(f.trigger("new"));
    QCOMPARE(f.active()->tag(), QString("2"));
    check(f.active());
    // The font command makes a window for each free slot, so editor(slot) can be used here for the
    // whole range without a null check.
    for (int slot = 0; slot < Documents::SlotCount; ++slot)
        check(f.frame->documents().editor(slot));
    // The windows made for the free slots stay hidden and no document.
    QCOMPARE(f.openCount(), 3);
    QVERIFY(f.frame->documents().editor(20)->isHidden());
    QVERIFY(f.frame->documents().anyDocumentOpen());
    for (int i = 0; i < 3; ++i)
        f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
    // The spare windows still exist after the three documents are closed, yet they must not keep
    // the save command enabled.
    QVERIFY(!f.entry("saveas")->isEnabled());
}

void DocumentsTest::cancelledFontChangesNothing() {
    QVERIFY(f.trigger("new"));
    const QFont before = f.activeText()->font();
    // nullopt is the font dialog being cancelled.
    f.dialogs.font(std::nullopt);
    QVERIFY(f.trigger("Font"));
    QCOMPARE(f.activeText()->font(), before);
    // Windows for free slots are made only when a font or colour is really applied, so slot 5
    // still has no editor.
    QVERIFY(!f.frame->documents().editor(5)); // no windows made either
    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
}

// The chosen colour is the background of the text. It reaches the windows in use and the free
// slots alike, and a document made later in a free slot shows it as well.
void DocumentsTest::colourForAllSlots() {
    QVERIFY(f.trigger("new"));
    QVERIFY(f.trigger("new"));
    f.dialogs.color(QColor(0, 0, 128));
    QVERIFY(f.trigger("fontcol"));
    QCOMPARE(f.dialogs.calls().last().kind, QString("color"));
    for (int slot = 0; slot < Documents::SlotCount; ++slot)
        QCOMPARE(f.frame->documents().editor(slot)->text()->background(), QColor(0, 0, 128));
    QVERIFY(f.trigger("new"));
    QCOMPARE(f.activeText()->background(), QColor(0, 0, 128));
    for (int i = 0; i < 3; ++i)
        f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

// A colour is first set on purpose, so that a cancel which fell back to some default would be
// noticed.
void DocumentsTest::cancelledColourChangesNothing() {
    QVERIFY(f.trigger("new"));
    f.dialogs.color(QColor(200, 0, 0));
    QVERIFY(f.trigger("fontcol"));
    f.dialogs.color(std::nullopt);
    QVERIFY(f.trigger("fontcol"));
    QCOMPARE(f.activeText()->background(), QColor(200, 0, 0));
    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
}

// Closing a document resets its slot: slot 0 comes back with the template text and 9 points,
// without the typed text or the chosen 20 points. Slot 1, whose window was made by the font
// command and never held a document, is not reset.
void DocumentsTest::closedWindowStartsFromTemplate() {
    QVERIFY(f.trigger("new"));
    f.dialogs.font(QFont("DejaVu Serif", 20));
    QVERIFY(f.trigger("Font"));
    f.typeText("changed");
    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
    QVERIFY(f.trigger("new"));
    QCOMPARE(f.active()->tag(), QString("0"));
    QCOMPARE(f.activeText()->crlfText(), QString("' Orvik Studio v1.00\r\n"));
    QCOMPARE(f.activeText()->font().pointSize(), 9);
    // A slot that was never used keeps the chosen font.
    QCOMPARE(f.frame->documents().editor(1)->text()->font().pointSize(), 20);
    f.dialogs.answer(Answer::No);
    QVERIFY(f.active()->closeByProgram());
}

// The file name's extension decides the colouring, and upper case counts too: "io.ASM" is
// assembly, "m.bas" is not. Neither file is edited, so closing them all needs no answers.
void DocumentsTest::assemblyFilesAreColouredAsAssembly() {
    Editor* e = openFile(f.writeFile("io.ASM", "out dx, al\r\n"));
    QVERIFY(e);
    QVERIFY(e->text()->isAssembly());
    Editor* b = openFile(f.writeFile("m.bas", "OUT 1, 2\r\n"));
    QVERIFY(b);
    QVERIFY(!b->text()->isAssembly());
    QVERIFY(f.frame->documents().closeAllDocuments());
}

void DocumentsTest::spareWindowsStayHidden() {
    // The windows that the font command makes for free slots are no
    // documents: shown by any means they hide again and change nothing.
    QVERIFY(f.trigger("new"));
    f.dialogs.font(QFont("DejaVu Sans Mono", 11));
    QVERIFY(f.trigger("Font"));
    Editor* spare = f.frame->documents().editor(7);
    QVERIFY(spare);
    // The window sits in slot 7 but carries the tag 26, one past the last slot, and a welcome
    // caption; by these it can be told from a document, whose tag is its own slot.
    QCOMPARE(spare->tag(), QString("26"));
    QCOMPARE(spare->caption(), QString("Welcome to Orvik Studio"));
    spare->show();
    // The window is hidden again by the time show returns, without waiting for the event loop.
    QVERIFY(spare->isHidden());
    QVERIFY(f.entry("saveas")->isEnabled());
    QCOMPARE(f.active()->caption(), QString("Untitled (1)"));
    // One answer is enough, since only the real document asks on closing.
    f.dialogs.answer(Answer::No);
    QVERIFY(f.frame->documents().closeAllDocuments());
}

// The saved column shows which format survives an edit: the encoding and a uniform line end are
// kept, while mixed line ends all become CR LF. The box character row is a close case: C4 B3 would
// be a valid two-byte UTF-8 sequence, but DA needs a following byte that CR cannot be, so the file
// as a whole is not UTF-8.
void DocumentsTest::fileFormatIsKept_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");     // the text as the window shows it
    QTest::addColumn<QString>("notice");    // the start of a notice at opening, "" for none
    QTest::addColumn<QByteArray>("saved");  // after a "Z" typed at the start
    QTest::newRow("8-bit, CR LF") << QByteArray("A\r\nB\xe9\r\n") << QString::fromLatin1("A\r\nB\xe9\r\n")
                                  << "" << QByteArray("ZA\r\nB\xe9\r\n");
    QTest::newRow("LF only") << QByteArray("A\nB\n") << "A\r\nB\r\n" << "" << QByteArray("ZA\nB\n");
    QTest::newRow("CR only") << QByteArray("A\rB\r") << "A\r\nB\r\n" << "" << QByteArray("ZA\rB\r");
    QTest::newRow("UTF-8") << QByteArray("PRINT \"caf\xc3\xa9 \xe2\x82\xac\"\r\n")
                           << QString::fromUtf8("PRINT \"caf\u00e9 \u20ac\"\r\n")
                           << "The file is UTF-8 text."
                           << QByteArray("ZPRINT \"caf\xc3\xa9 \xe2\x82\xac\"\r\n");
    // Box characters of a DOS file are not taken for UTF-8.
    QTest::newRow("DOS box characters") << QByteArray("\xc4\xb3\xda\r\n")
                                        << QString::fromLatin1("\xc4\xb3\xda\r\n") << ""
                                        << QByteArray("Z\xc4\xb3\xda\r\n");
    QTest::newRow("mixed line ends") << QByteArray("A\r\nB\nC\r") << "A\r\nB\r\nC\r\n"
                                     << "The file's lines end in different ways"
                                     << QByteArray("ZA\r\nB\r\nC\r\n");
}

void DocumentsTest::fileFormatIsKept() {
    // A file is shown as what it is and saved the way it was written; what
    // cannot be kept is said when it is opened.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, notice);
    QFETCH(QByteArray, saved);
    const QString path = f.writeFile("f.bas", bytes);
    f.dialogs.fileName(path);
    QVERIFY(f.trigger("open"));
    QCOMPARE(f.activeText()->crlfText(), shown);
    const auto messages = f.dialogs.messages();
    // Files that can be written back unchanged must open without a message; the others give
    // exactly one, titled with the path. Only its beginning is compared.
    if (notice.isEmpty()) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().title, path);
        QVERIFY2(messages.first().text.startsWith(notice), qPrintable(messages.first().text));
    }
    // A new cursor on a document starts at position 0, so the Z goes in front of the first
    // character wherever the window's own cursor is.
    QTextCursor c(f.activeText()->document());
    c.insertText("Z");
    QVERIFY(f.trigger("save"));
    QCOMPARE(Fixture::readBytes(path), saved);
}

void DocumentsTest::lossySaveShowsWhatWasWritten() {
    // "Save anyway" writes "?" for what an 8-bit file cannot hold; the
    // window then shows the "?" too and is clean; undo brings the
    // characters back as an unsaved change.
    const QString path = f.writeFile("l.bas", "PRINT 1\r\n");
    f.dialogs.fileName(path);
    QVERIFY(f.trigger("open"));
    CodeEdit* t = f.activeText();
    QTextCursor c(t->document());
    // Two characters that do not fit in 8 bits are put in front of PRINT, so two "?" are expected,
    // one for each.
    c.insertText(QString::fromUtf8("' \u20ac\u03c0 "));
    f.dialogs.answer(DialogService::Answer::Yes);
    QVERIFY(f.trigger("save"));
    QCOMPARE(Fixture::readBytes(path), QByteArray("' ?? PRINT 1\r\n"));
    QCOMPARE(t->crlfText(), QString("' ?? PRINT 1\r\n"));
    QVERIFY(!f.active()->isWindowModified());
    // A single undo must bring back both characters, so the replacement made by the save has to be
    // one step in the undo history.
    QTest::keyClick(t, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(t->crlfText(), QString::fromUtf8("' \u20ac\u03c0 PRINT 1\r\n"));
    QVERIFY(f.active()->isWindowModified());
}

// Makes the application object and runs the class. The moc file is included after it because a
// Q_OBJECT class defined in a .cpp file needs its generated code compiled in the same place, or
// linking fails.
QTEST_MAIN(DocumentsTest)
#include "tst_documents.moc"
