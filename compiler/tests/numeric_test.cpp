// ExpressionKind on a text whose first word is also the name of a string:
// the operators and functions that mark an expression as numeric win over
// the string, every other word is taken as the string it names.
#include <gtest/gtest.h>

#include <string>

#include "data/objects.h"
#include "expr/numeric.h"
#include "frontend/state.h"

namespace {
struct KindCase {
  const char* word;  // declared as a string, then the first word of the text
  int kind;          // 5 numeric, 3 string
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.word; }

class FirstWordBesideAString : public ::testing::TestWithParam<KindCase> {};

TEST_P(FirstWordBesideAString, DecidesTheKind) {
  const KindCase& c = GetParam();
  ResetState();
  CreateTables();
  EXPECT_EQ(5, ExpressionKind(std::string(c.word) + " 1"));  // no string of that name yet
  DeclareObject(c.word, kString, 0);
  EXPECT_EQ(c.kind, ExpressionKind(std::string(c.word) + " 1"));
  EXPECT_EQ(c.kind, ExpressionKind("+ " + std::string(c.word) + " 1"));  // a leading "+" is skipped
}

const KindCase kKindCases[] = {
    // operators that mark a numeric expression
    {"mod", 5}, {"shl", 5}, {"ror", 5}, {"rol", 5},
    // operators that do not
    {"and", 3}, {"or", 3}, {"xor", 3}, {"not", 3}, {"shr", 3},
    // functions, with and without an argument
    {"len", 5}, {"Val", 5}, {"peekd", 5}, {"varptr", 5}, {"timer", 5}, {"GETMAXY", 5},
    {"mouseexist", 5}, {"input", 5},
    // functions that do not
    {"sadd", 3}, {"inkey", 3},
    // any other word
    {"total", 3},
};

INSTANTIATE_TEST_SUITE_P(Words, FirstWordBesideAString, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                           return std::string(info.param.word);
                         });
}  // namespace
