/*
 * Writes the compiler's texts to standard output and remembers in atLineStart whether the last
 * text ended a line, which FreshLine relies on. ConsoleInit has to run first: until then terminal
 * is false and no ANSI sequence is written.
 */
#include "host/console.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace host {
namespace {
bool terminal = false;
bool atLineStart = true;

// ANSI colour numbers for the 16 text colours, in palette order.
const int kAnsi[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
}  // namespace

void ConsoleInit() { terminal = isatty(STDOUT_FILENO) != 0; }
bool ConsoleIsTerminal() { return terminal; }

void Cls() {
  if (terminal) std::fputs("\x1b[2J\x1b[H", stdout);
  atLineStart = true;
}

void Locate(int row, int column) {
  if (terminal) {
    std::fprintf(stdout, "\x1b[%d;%dH", row, column);
    atLineStart = column == 1;
  } else {
    // With no cursor to place, a new line keeps texts meant for different spots apart.
    FreshLine();
  }
}

void Color(int colour) {
  if (terminal) std::fprintf(stdout, "\x1b[%dm", kAnsi[colour & 15]);
}

void Write(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  atLineStart = text.back() == '\n';
}

void WriteLine(std::string_view text) {
  Write(text);
  Write("\n");
}

void FreshLine() {
  if (!atLineStart) Write("\n");
}

bool ReadLine(std::string& line) {
  // Shows a prompt still held in the stdout buffer before waiting for input.
  Flush();
  if (!std::getline(std::cin, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  atLineStart = true;
  return true;
}

void Flush() { std::fflush(stdout); }

void ConsoleEnd() {
  if (terminal) std::fputs("\x1b[0m", stdout);
  std::fflush(stdout);
}
}  // namespace host
