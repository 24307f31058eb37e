/*
 * Turns error numbers and messages into reports and ends the run by throwing CompileStop, which
 * the caller must catch. A report goes to the log when one is named and open, otherwise to the
 * screen; internal errors and user mistakes go to both. In the log, an error takes three lines
 * (number, message, source line), the order in which ReadLog in assist.cpp takes them back.
 * OpenLog therefore has to come before the passes, and CloseLog before the log is read.
 */
#include "frontend/diagnostics.h"

#include "frontend/emit.h"
#include "frontend/state.h"
#include "host/console.h"
#include "host/files.h"

namespace {
struct ErrorEntry {
  int number;
  const char* message;
};

// The numbers have gaps (22 is followed by 99), so an entry is found by comparing numbers, not by
// indexing.
const ErrorEntry kErrors[] = {
    {1, "Argument-count mismatch"},
    {2, "Name already used"},
    {3, "All data objects used"},
    {4, "Unknown Error"},
    {5, "'Integer Type' Expected"},
    {6, "Object not defined"},
    {7, "')' MISSED"},
    {8, "'\"' MISSED"},
    {9, "Size required"},
    {10, "Invalid Data type"},
    {11, "'=' or '=+' Expected"},
    {12, "Use =, =>, =<, >, <"},
    {13, "Use WHILE or UNTIL"},
    {14, "'Array' Expected"},
    {15, "Invalid File Mode"},
    {16, "SELECT what !?, only CASE can be used"},
    {17, "CASE without SELECT"},
    {18, "No valid STRING operation"},
    {19, "')' without '('"},
    {20, "AS required"},
    {21, "END SELECT without SELECT"},
    {22, "\" IS MISSING"},
    {99, "Something Expected"},
    {100, "Error not documented(because im tired)"},
};

// A report is the last thing a run does: what the passes wrote so far stays.
void FlushWork() { CloseWorkOutputs(); }
}  // namespace

const char* ErrorMessage(int number) {
  for (const ErrorEntry& e : kErrors)
    if (e.number == number) return e.message;
  return "Unknown Error";
}

// A blank stands in the sign's place for zero and above: 7 gives " 7", -3 gives "-3". ReadLog's
// atoi skips that blank.
std::string NumText(long long value) {
  if (value < 0) return "-" + std::to_string(-value);
  return " " + std::to_string(value);
}

// Pass 1 sets its own line, which wins while it is above 0. After that the work-file line, counted
// from 1, is mapped back: LineNumber 3 reads SourceLineOf[2]. A number outside the table is
// returned unmapped.
int ReportedLine() {
  if (g.PassOneLine > 0) return g.PassOneLine;
  if (g.LineNumber >= 1 && g.LineNumber <= static_cast<int>(g.SourceLineOf.size()))
    return g.SourceLineOf[g.LineNumber - 1];
  return g.LineNumber;
}

void ShowMessage(const std::string& text) {
  if (!g.LogFile.empty() && g.LogWriter.IsOpen()) {
    g.LogWriter.Line(text);
  } else {
    host::WriteLine(text);
  }
}

void ReportError(int number) { ReportErrorAt(number, ReportedLine(), g.SourceLine); }

// Doesn't return: the work outputs are closed first, then the throw carries status 1 and the error
// number. The text of the line is shown only on the screen.
void ReportErrorAt(int number, int sourceLine, const std::string& text) {
  FlushWork();
  if (!g.LogFile.empty() && g.LogWriter.IsOpen()) {
    g.LogWriter.Line(NumText(number) + " ");
    ShowMessage(ErrorMessage(number));
    g.LogWriter.Line(NumText(sourceLine) + " ");
  } else {
    host::FreshLine();
    host::Color(9);
    host::Write("Error:");
    host::Color(2);
    host::Write(NumText(number) + ": ");
    host::Color(15);
    host::WriteLine(ErrorMessage(number));
    host::Write("Line :");
    host::Color(2);
    host::Write(NumText(sourceLine) + ": ");
    host::Color(15);
    host::WriteLine(text);
  }
  throw CompileStop{1, number};
}

// Returns to the caller, and stays out of the log, where ReadLog would take its lines for an
// error.
void ReportWarning(const std::string& message, int sourceLine, const std::string& text) {
  host::FreshLine();
  host::Color(9);
  host::Write("Warning: ");
  host::Color(15);
  host::WriteLine(message);
  host::Write("Line :");
  host::Color(2);
  host::Write(NumText(sourceLine) + ": ");
  host::Color(15);
  host::WriteLine(text);
}

void InternalError(const std::string& description) {
  FlushWork();
  // A print zone is 14 columns wide: a label is followed by blanks up to the next one.
  auto zone = [](const std::string& label, const std::string& value) {
    // A label that fills its zone exactly gets a whole further one: the 14 characters of "Current
    // Char: " give width 28, the 6 of "Text: " give 14.
    size_t width = (label.size() / 14 + 1) * 14;
    return label + std::string(width - label.size(), ' ') + value;
  };
  host::FreshLine();
  host::Color(9);
  host::WriteLine("ERROR IN MAIN PROGRAM !!!!");
  host::WriteLine("");
  host::WriteLine("Maybe your program has errors, or maybe orvik has bugs");
  host::WriteLine("");
  host::WriteLine("If you can, send an e-mail to");
  host::WriteLine("");
  host::Color(2);
  host::WriteLine("the maintainers of the Orvik kit (see README.md)");
  host::WriteLine("");
  host::Color(15);
  host::WriteLine("telling the bug");
  host::WriteLine(zone("Current line in infile: ", NumText(ReportedLine())));
  host::WriteLine(zone("Text: ", g.SourceLine));
  host::WriteLine(zone("Failure: ", description));
  host::WriteLine(zone("Current Char: ", NumText(g.LinePos)));
  host::WriteLine(zone("Text Len: ", NumText(static_cast<long long>(g.SourceLine.size()))));
  if (!g.LogFile.empty() && g.LogWriter.IsOpen()) {
    g.LogWriter.Line(NumText(4) + " ");
    g.LogWriter.Line("Unknown Error: " + description);
    g.LogWriter.Line(NumText(ReportedLine()) + " ");
  }
  throw CompileStop{2, 0};
}

void UserMistake(const std::string& message) {
  FlushWork();
  host::FreshLine();
  host::WriteLine(message);
  if (!g.LogFile.empty() && g.LogWriter.IsOpen()) {
    g.LogWriter.Line(NumText(0) + " ");
    g.LogWriter.Line(message);
    g.LogWriter.Line(NumText(0) + " ");
  }
  throw CompileStop{2, 0};
}

// Having no log name counts as success; false means only that a named log could not be opened.
bool OpenLog() {
  if (g.LogFile.empty()) return true;
  return g.LogWriter.Open(host::HostPath(g.LogFile), host::Access::Private);
}

void CloseLog() { g.LogWriter.Close(); }
