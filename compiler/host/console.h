// The text screen of the compiler. On a terminal it clears, places the cursor
// and colours with ANSI sequences; otherwise it writes the same texts in the
// same order, plain.
#pragma once
#include <string>
#include <string_view>

namespace host {
void ConsoleInit();                       // decides between terminal and plain output
bool ConsoleIsTerminal();
void Cls();
void Locate(int row, int column);         // 1-based, as on the DOS screen
void Color(int colour);                   // index of the 16-colour text palette
void Write(std::string_view text);        // at the cursor, no line end
void WriteLine(std::string_view text);    // text and a line end
void FreshLine();                         // a line end unless the cursor is at a line start
bool ReadLine(std::string& line);         // one line of standard input; false at its end
void Flush();
void ConsoleEnd();                        // normal colours again, everything written
}  // namespace host
