#pragma once
// The one way the environment talks to the user outside its own windows:
// message boxes, the open/save/font/colour dialogs, the clipboard and the
// beep. The program uses QtDialogService; tests put a scripted double here.
#include <QColor>
#include <QFont>
#include <QString>

class DialogService {
public:
    enum class Icon { Information, Exclamation, Question, Stop };
    // YesNoToAllCancel adds "No to All" to Yes, No and Cancel.
    enum class Buttons { Ok, YesNo, YesNoCancel, YesNoToAllCancel };
    enum class Answer { Ok, Yes, No, Cancel, NoToAll };

    // Open and save dialog flags, as the environment passes them.
    static constexpr int HideReadOnly = 0x4;
    static constexpr int OverwritePrompt = 0x2;
    static constexpr int PathMustExist = 0x800;
    static constexpr int FileMustExist = 0x1000;
    static constexpr int OpenFlags = 4100;   // file must exist, hide read-only
    static constexpr int SaveFlags = 2054;   // path must exist, confirm overwrite
    static constexpr int FontFlags = 65537;  // screen fonts, font must exist

    virtual ~DialogService();

    // A message box; texts may hold CR LF line ends.
    virtual Answer message(Icon icon, Buttons buttons, const QString& title,
                           const QString& text) = 0;
    // filter is "Name|pattern|Name|pattern|..."; the second entry is
    // preselected and the file name starts empty. "" means cancelled.
    virtual QString openFileName(const QString& filter, int flags) = 0;
    virtual QString saveFileName(const QString& filter, int flags) = 0;
    // false when cancelled; font and colour are left alone then.
    virtual bool chooseFont(QFont& font, int flags) = 0;
    virtual bool chooseColor(QColor& color) = 0;

    virtual QString clipboardText() = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual void beep() = 0;
};
