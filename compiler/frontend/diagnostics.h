// The one error path of the compiler. A source error ends the run through
// ReportError with a number of the error table; a failure of the compiler's
// own work (a file it cannot open or write) through InternalError. Both
// throw CompileStop, which the driver catches to close its files and end
// with a non-zero exit status.
#pragma once
#include <string>

struct CompileStop {
  int status;  // exit status of the run: 1 source error, 2 internal error or a mistake
               // outside the program text, 3 outside program
  int error;   // number of the source error, 0 for an internal one
};

const char* ErrorMessage(int number);
// The number as the run time writes it: one blank (or "-") and the digits.
std::string NumText(long long value);
// The line of the source file that the statement being compiled came from.
int ReportedLine();

[[noreturn]] void ReportError(int number);
[[noreturn]] void ReportErrorAt(int number, int sourceLine, const std::string& text);
[[noreturn]] void InternalError(const std::string& description);
// A warning goes to the screen (never to the log, which holds only an error)
// and the compile goes on.
void ReportWarning(const std::string& message, int sourceLine, const std::string& text);
// A mistake outside the program text (an option, a file or a folder that
// cannot be used): one line that names it, and exit status 2. With
// -logtofile the log holds it too, as number 0 on line 0.
[[noreturn]] void UserMistake(const std::string& message);
void ShowMessage(const std::string& text);

bool OpenLog();   // creates the (empty) log when -logtofile was given
void CloseLog();
