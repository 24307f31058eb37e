// The numeric expression compiler: a text of words read left to right with
// no operator precedence, compiled into lines that leave the value in EAX
// (width 4) or AX (any other width).
#pragma once
#include <string_view>

void CompileNumeric(std::string_view text, int width);
// The same for the rest of the current line after LinePos, read in place;
// LinePos is put back afterwards.
void CompileNumericRest(int width);
// 3 for a string expression, 5 for a numeric one.
int ExpressionKind(std::string_view text);
// Calls each for every function word of the expression compilers (the
// numeric operators spelt as words, such as mod, included), in table order.
void ForEachFunctionWord(void (*each)(const char* word, bool yieldsString));
