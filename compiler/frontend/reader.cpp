/*
 * Cuts the one line held in g into words, arguments and literals. SetSourceLine has Analyse
 * settle, once per line, where the readable text ends and which positions are quoted. The readers
 * then fetch characters through NextChar, which stops at that end, and ReadWord and ReadArgument
 * check the quote marks before they count a parenthesis. LineScope and PosScope let a handler read
 * something else, or read again, and then carry on from the old position.
 */
#include "frontend/reader.h"

#include "frontend/diagnostics.h"
#include "frontend/state.h"

namespace {
// Marks the literal positions of the line and where its comment starts. The
// quote characters themselves count as part of their literal.
void Analyse() {
  const std::string& s = g.SourceLine;
  g.LiteralOpenAtEnd = false;
  size_t first = 0;
  while (first < s.size() && s[first] != '"' && s[first] != '\'' && s[first] != ';') ++first;
  if (first == s.size() || s[first] != '"') {
    // No literal before the comment (if any): nothing to mark.
    g.InLiteral.clear();
    // The 0-based index of the comment sign equals the 1-based position of the character before
    // it: in "a = 1 ' x" the sign has index 6, so positions 1 to 6 stay readable.
    g.LineEnd = static_cast<int>(first);
    return;
  }
  g.InLiteral.assign(s.size() + 2, 0);
  bool open = false;
  g.LineEnd = static_cast<int>(s.size());
  for (size_t i = first; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      g.InLiteral[i + 1] = 1;
      open = !open;
      continue;
    }
    if (open) {
      g.InLiteral[i + 1] = 1;
    } else if (c == '\'' || c == ';') {
      g.LineEnd = static_cast<int>(i);
      break;
    }
  }
  g.LiteralOpenAtEnd = open;
}

// True when the keyword (lower case) ends text, compared without regard to case.
bool EndsWithKeyword(const std::string& text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  size_t off = text.size() - keyword.size();
  for (size_t i = 0; i < keyword.size(); ++i) {
    char c = text[off + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != keyword[i]) return false;
  }
  return true;
}
}  // namespace

// Changes ASCII letters only and keeps the length, so positions found in the result also hold in
// the original; FindInLine depends on this.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

void SetSourceLine(std::string text) {
  g.SourceLine = std::move(text);
  g.LinePos = 0;
  Analyse();
}

// g.Inner and g.ArgDelimiter are not saved: a read inside the scope overwrites them for the outer
// reader too.
LineScope::LineScope(std::string text)
    : line_(std::move(g.SourceLine)),
      pos_(g.LinePos),
      end_(g.LineEnd),
      literal_(std::move(g.InLiteral)),
      open_(g.LiteralOpenAtEnd) {
  g.InLiteral.clear();
  SetSourceLine(std::move(text));
}

LineScope::~LineScope() {
  g.SourceLine = std::move(line_);
  g.LinePos = pos_;
  g.LineEnd = end_;
  g.InLiteral = std::move(literal_);
  g.LiteralOpenAtEnd = open_;
}

PosScope::PosScope() : pos_(g.LinePos) {}
PosScope::~PosScope() { g.LinePos = pos_; }

bool InLiteralAt(int pos) {
  return pos >= 1 && pos < static_cast<int>(g.InLiteral.size()) && g.InLiteral[pos] != 0;
}

bool IsSeparator(int c) {
  if (c == ' ') return !g.DotForSpace;
  if (c == '.') return g.DotForSpace;
  if (c == '\t' || c == 0xFF) return true;
  return c == ',' && g.CommaSeparates;
}

// LinePos moves on even at the end of the line, so after kEof it lies past LineEnd, and further
// with each call.
int NextChar() {
  ++g.LinePos;
  if (g.LinePos > g.LineEnd) return kEof;
  return static_cast<unsigned char>(g.SourceLine[g.LinePos - 1]);
}

std::string ReadChar() {
  int c = NextChar();
  if (c == kEof) return "eof";
  return std::string(1, static_cast<char>(c));
}

std::string ReadWord() { return ReadWord(g.Inner); }

// word -> characters up to a separator; name(text) gives the word name and
// its parenthesised text in inner.
std::string ReadWord(std::string& inner) {
  inner.clear();
  int c;
  do {
    c = NextChar();
    if (c == kEof) return "eof";
  } while (IsSeparator(c));
  int start = g.LinePos;
  bool quoted = c == '"';
  for (;;) {
    c = NextChar();
    if (c == kEof) break;
    if (IsSeparator(c)) {
      // The separator is given back, leaving LinePos on the word's last character.
      --g.LinePos;
      break;
    }
    // A "(" that starts the word never gets here, so "(a" is read as plain text. For "Foo(a,b)"
    // the word is "Foo", inner is "a,b" and LinePos rests on the closing parenthesis.
    if (c == '(' && !quoted && !InLiteralAt(g.LinePos)) {
      std::string word = g.SourceLine.substr(start - 1, g.LinePos - start);
      int depth = 0;
      int from = g.LinePos + 1;
      for (;;) {
        c = NextChar();
        if (c == kEof) ReportError(7);
        if (InLiteralAt(g.LinePos)) continue;
        if (c == '(') ++depth;
        if (c == ')') {
          if (depth == 0) break;
          --depth;
        }
      }
      inner.assign(g.SourceLine, from - 1, g.LinePos - from);
      return word;
    }
  }
  int stop = (c == kEof) ? std::min(g.LinePos - 1, g.LineEnd) : g.LinePos;
  return g.SourceLine.substr(start - 1, stop - start + 1);
}

// Modes 1 to 5 select the keyword that also ends the argument; in mode 0 only a comma or the line
// end does. Both leave ArgDelimiter empty. Commas inside parentheses or literals are kept: "f(a,
// b), c" gives "f(a, b)" first.
std::string ReadArgument(int mode) {
  g.ArgDelimiter.clear();
  int c;
  do {
    c = NextChar();
    if (c == kEof) return "eof";
  } while (IsSeparator(c));
  // The first character is read again so that it passes the same quote, parenthesis and delimiter
  // tests as the rest.
  --g.LinePos;
  static const char* const kKeywords[] = {nullptr, "then", "to", "step", "for", "as"};
  std::string text;
  int depth = 0;
  for (;;) {
    c = NextChar();
    if (c == kEof) {
      if (g.LiteralOpenAtEnd && g.LinePos > g.LineEnd) ReportError(22);
      if (depth > 0) ReportError(7);
      break;
    }
    bool lit = InLiteralAt(g.LinePos);
    if (!lit) {
      if (c == '(') ++depth;
      if (c == ')') {
        if (depth == 0) ReportError(19);
        --depth;
      }
      if (depth == 0) {
        if (c == ',') break;
        if ((mode == 1 || mode == 2) &&
            (c == '=' || c == '<' || c == '>' || c == '&' || c == '|')) {
          g.ArgDelimiter = std::string(1, static_cast<char>(c));
          break;
        }
      }
    }
    text.push_back(static_cast<char>(c));
    if (!lit && depth == 0 && mode >= 1 && mode <= 5 && EndsWithKeyword(text, kKeywords[mode])) {
      // The keyword is already in text and is cut off again: in mode 3 "10 STEP 2" gives "10 ",
      // blank included, with "step" as delimiter.
      text.resize(text.size() - std::string_view(kKeywords[mode]).size());
      g.ArgDelimiter = kKeywords[mode];
      break;
    }
  }
  return text;
}

std::string ReadQuoted() {
  int c;
  do {
    c = NextChar();
    if (c == kEof) return "eof";
  } while (c != '"');
  std::string text;
  for (;;) {
    c = NextChar();
    if (c == kEof) return "eof";
    if (c == '"') return text;
    text.push_back(static_cast<char>(c));
  }
}

// The search starts at the last consumed character itself and leaves LinePos alone. A pattern
// longer than the line makes last zero or less, so the result is 0.
int FindInLine(std::string_view text) {
  std::string line = Lower(g.SourceLine);
  std::string pattern = Lower(text);
  int last = static_cast<int>(line.size()) - static_cast<int>(pattern.size()) + 1;
  for (int i = std::max(g.LinePos, 1); i <= last; ++i) {
    if (i > g.LineEnd) return 0;
    if (InLiteralAt(i)) continue;
    if (line.compare(i - 1, pattern.size(), pattern) == 0) return i;
  }
  return 0;
}

std::string TrimName(std::string_view field) {
  if (field.size() >= 30 && field.substr(0, 30).find_first_not_of('\0') == std::string_view::npos)
    return "";
  size_t blank = field.find(' ');
  if (blank != std::string_view::npos) return std::string(field.substr(0, blank));
  // A name that fills all 30 characters has no blank after it; the cut drops what follows, such as
  // a table's attribute character.
  return std::string(field.substr(0, 30));
}

// The setting outlasts the line, since neither SetSourceLine nor the scopes reset it. Other modes
// change nothing.
void SetSeparators(int mode) {
  if (mode == 0) g.CommaSeparates = false;
  if (mode == 1) g.CommaSeparates = true;
}

