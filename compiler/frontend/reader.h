// The readers of a source line. There is no token stream: every pass puts one
// line into g.SourceLine and takes it apart on demand, and all readers advance
// the one position g.LinePos (the last character consumed, 0 = none).
//
// A double quote opens a literal that lasts to the next double quote, across
// blanks and words. A comment starts at "'" or ";" outside a literal; to every
// reader the comment is the end of the line, which reads as the text "eof".
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

constexpr int kEof = -1;

// Makes text the line being read, with LinePos 0.
void SetSourceLine(std::string text);

// Saves the line and its position, makes another text the line being read,
// and puts both back when it goes out of scope.
class LineScope {
 public:
  explicit LineScope(std::string text);
  ~LineScope();
  LineScope(const LineScope&) = delete;
  LineScope& operator=(const LineScope&) = delete;

 private:
  std::string line_;
  int pos_, end_;
  std::vector<uint8_t> literal_;
  bool open_;
};

// Saves LinePos only; for handlers that read a stretch of the same line again.
class PosScope {
 public:
  PosScope();
  ~PosScope();

 private:
  int pos_;
};

int NextChar();                       // the next character, or kEof
std::string ReadChar();               // the same as a one-character text, or "eof"
std::string ReadWord();               // the next word, or "eof"; sets g.Inner
std::string ReadWord(std::string& inner);
std::string ReadArgument(int mode);   // the raw text of the next argument; sets g.ArgDelimiter
std::string ReadQuoted();             // the next double-quoted literal without its quotes
int FindInLine(std::string_view text);// 1-based position from LinePos on, or 0
std::string TrimName(std::string_view field);
void SetSeparators(int mode);         // 0 plain, 1 with the comma
bool IsSeparator(int c);
bool InLiteralAt(int pos);            // position pos (1-based) lies in a literal

std::string Lower(std::string_view text);
std::string Upper(std::string_view text);
