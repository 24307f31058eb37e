// The line readers, driven over tables of lines and the reads expected of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/diagnostics.h"
#include "frontend/reader.h"
#include "frontend/state.h"

namespace {
// One read: 'w' ReadWord, 'a' ReadArgument with a mode, 'q' ReadQuoted, 'c' ReadChar.
struct Read {
  char kind;
  // Used by 'a' alone; the other kinds carry a 0 that is not read.
  int mode;
  std::string text;        // expected result
  // Checked for 'w' and 'a' even when left out: the empty default then demands that a word has no
  // inner text, or that an argument ended without a named delimiter, as at a comma in mode 0.
  std::string extra = "";  // Inner for 'w', ArgDelimiter for 'a'
};

struct Case {
  const char* name;
  std::string line;
  // With true "a,b,c" reads as three words, with false as one.
  bool commas;
  std::vector<Read> reads;
};

// GoogleTest finds this through the namespace of Case and prints the name instead of the bytes of
// the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The readers keep their state in the global g, so it is reset before each line of the table.
class ReaderTable : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { ResetState(); }
};

// The reads of a case run on one line, each going on where the one before stopped, so a wrong read
// can make the later ones fail too.
TEST_P(ReaderTable, ReadsGiveTheExpectedTexts) {
  const Case& c = GetParam();
  SetSourceLine(c.line);
  SetSeparators(c.commas ? 1 : 0);
  for (size_t i = 0; i < c.reads.size(); ++i) {
    const Read& r = c.reads[i];
    SCOPED_TRACE("read " + std::to_string(i));
    switch (r.kind) {
      // The braces confine inner, as the later case labels may not jump past its initialisation.
      case 'w': {
        std::string inner;
        EXPECT_EQ(r.text, ReadWord(inner));
        EXPECT_EQ(r.extra, inner);
        break;
      }
      case 'a':
        EXPECT_EQ(r.text, ReadArgument(r.mode));
        EXPECT_EQ(r.extra, g.ArgDelimiter);
        break;
      case 'q':
        EXPECT_EQ(r.text, ReadQuoted());
        break;
      case 'c':
        EXPECT_EQ(r.text, ReadChar());
        break;
    }
  }
}

// In mode 1 " a = 1 then " gives "a " with "=", then "1 " with "then": leading blanks go, the
// blank before a delimiter stays, and the delimiter itself is consumed. Reading on at the end
// keeps giving "eof". The "\xff" and "c" are separate literals because a hex escape would take the
// c as another digit.
const Case kCases[] = {
    {"blanks_around_words", "PRINT   x  ", false, {{'w', 0, "PRINT"}, {'w', 0, "x"}, {'w', 0, "eof"}}},
    {"inner_text_with_nesting", "abs(a(1), 2) + 3", false,
     {{'w', 0, "abs", "a(1), 2"}, {'w', 0, "+"}, {'w', 0, "3"}, {'w', 0, "eof"}}},
    {"only_separators_cut", "a=b", false, {{'w', 0, "a=b"}, {'w', 0, "eof"}}},
    {"comma_form", "a,b,c", true, {{'w', 0, "a"}, {'w', 0, "b"}, {'w', 0, "c"}, {'w', 0, "eof"}}},
    {"plain_form_keeps_commas", "a,b,c", false, {{'w', 0, "a,b,c"}}},
    {"tab_and_255_separate", "a\tb\xff" "c", false, {{'w', 0, "a"}, {'w', 0, "b"}, {'w', 0, "c"}}},
    {"paren_first_is_ordinary", "(y * 2)", false, {{'w', 0, "(y"}, {'w', 0, "*"}, {'w', 0, "2)"}}},
    {"mode1_delimiters", " a = 1 then ", false,
     {{'a', 1, "a ", "="}, {'a', 1, "1 ", "then"}, {'a', 1, "eof", ""}}},
    {"mode0_commas_and_literals", "f(1, 2), \"x,y\", z", false,
     {{'a', 0, "f(1, 2)"}, {'a', 0, "\"x,y\""}, {'a', 0, "z"}, {'a', 0, "eof"}}},
    {"mode2_keyword_inside_word", "photo", false, {{'a', 2, "pho", "to"}}},
    {"modes_3_4_5", "x step 2 for y as", false,
     {{'a', 3, "x ", "step"}, {'a', 4, "2 ", "for"}, {'a', 5, "y ", "as"}}},
    {"comment_ends_line", "x = 1 'note", false,
     {{'w', 0, "x"}, {'w', 0, "="}, {'w', 0, "1"}, {'w', 0, "eof"}, {'w', 0, "eof"}}},
    {"semicolon_in_literal_at_end", "PRINT \"a;b\"", false, {{'w', 0, "PRINT"}, {'a', 0, "\"a;b\""}}},
    // A comment right behind a word ends the line for every later read too.
    {"comment_right_behind_word", "COLOR 14' yellow", false,
     {{'w', 0, "COLOR"}, {'w', 0, "14"}, {'w', 0, "eof"}, {'a', 0, "eof"}}},
    // The literal lasts across blanks: its later words keep their apostrophes.
    {"apostrophe_in_later_word_of_literal", "PRINT \"a b's\" 'c", false,
     {{'w', 0, "PRINT"}, {'w', 0, "\"a"}, {'w', 0, "b's\""}, {'w', 0, "eof"}}},
    {"paren_in_literal_opens_nothing", "PRINT \"smile :(\"", false,
     {{'w', 0, "PRINT"}, {'w', 0, "\"smile"}, {'w', 0, ":(\""}, {'w', 0, "eof"}}},
    {"quoted_reader", "  say \"it's; here\" x", false, {{'q', 0, "it's; here"}, {'w', 0, "x"}}},
    {"quoted_unclosed", "\"abc", false, {{'q', 0, "eof"}}},
    {"chars_to_eof", "ab", false, {{'c', 0, "a"}, {'c', 0, "b"}, {'c', 0, "eof"}, {'c', 0, "eof"}}},
    {"literal_word_with_parenthesis", "\"a(b\" c", false, {{'w', 0, "\"a(b\"", ""}, {'w', 0, "c"}}},
};

// GoogleTest allows only letters, digits and underscores here, and each name once, hence the
// underscores in the table.
INSTANTIATE_TEST_SUITE_P(Lines, ReaderTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

struct ErrorCase {
  const char* name;
  std::string line;
  char kind;
  int mode;
  int error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ReaderErrors : public ::testing::TestWithParam<ErrorCase> {
 protected:
  void SetUp() override { ResetState(); }
};

// An error need not come with the first read, as in the line where x stands before the open
// literal. Ten reads are the limit, so a reader that reports nothing ends at FAIL instead of
// looping.
TEST_P(ReaderErrors, ReportsItsNumber) {
  const ErrorCase& c = GetParam();
  SetSourceLine(c.line);
  try {
    if (c.kind == 'w') {
      for (int i = 0; i < 10; ++i) ReadWord();
    } else {
      for (int i = 0; i < 10; ++i) ReadArgument(c.mode);
    }
    FAIL() << "no error was reported";
  } catch (const CompileStop& stop) {
    EXPECT_EQ(c.error, stop.error);
  }
}

// An open parenthesis gives 7 for words and arguments alike, also when the closing one stands in a
// comment.
const ErrorCase kErrorCases[] = {
    {"close_without_open", "a ) b", 'a', 0, 19},
    {"literal_never_closed", "x, \"abc", 'a', 0, 22},
    {"argument_paren_never_closed", "f(1, 2", 'a', 0, 7},
    {"word_paren_never_closed", "abs(x + 1", 'w', 0, 7},
    {"word_paren_closed_only_in_comment", "abs(x ' )", 'w', 0, 7},
};

INSTANTIATE_TEST_SUITE_P(Lines, ReaderErrors, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(FindInLine, FindsOutsideLiteralsAndBeforeComments) {
  ResetState();
  SetSourceLine("x = \"count\" + count");
  g.LinePos = 1;
  // Positions count from 1: the literal's text starts at 6 and the name at 15. Letter case is
  // ignored, and 0 is left to mean not found.
  EXPECT_EQ(15, FindInLine("COUNT"));  // the name that ends the line, not the literal
  SetSourceLine("x = 1 ' count");
  g.LinePos = 1;
  EXPECT_EQ(0, FindInLine("count"));
}

// A zero character ends the name as a blank does, a leading blank leaves nothing, and a longer
// name is cut to 30 characters.
TEST(TrimName, CutsAtTheFirstBlank) {
  EXPECT_EQ("abc", TrimName("abc" + std::string(27, ' ')));
  EXPECT_EQ("", TrimName(std::string(30, '\0')));
  EXPECT_EQ("", TrimName(" abc"));
  EXPECT_EQ(std::string(30, 'n'), TrimName(std::string(31, 'n')));
}
}  // namespace
