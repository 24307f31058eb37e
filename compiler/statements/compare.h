// One comparison of a condition, shared by IF and DO: its texts as read from
// the line, and the code that compares its two sides.
#pragma once
#include <string>

struct Comparison {
  std::string left;   // left operand text
  std::string op;     // operator: "=", "<", ">", "<>", "<=", "=<", ">=", "=>", or what else was written
  std::string right;  // right operand text
};

// Reads left operand, operator and right operand from the current position;
// afterwards g.ArgDelimiter holds what ended the right operand (the connector).
Comparison ReadComparison();

// The condition letters of a jump for the operator ("e", "l", "g", "le",
// "ge"); "<>" gives "e" and sets invert (when notEqualAllowed). Any other
// operator is error 12.
std::string ConditionLetters(const std::string& op, bool notEqualAllowed, bool& invert);

// Emits the comparison of the two sides up to the line before the jump: a
// numeric comparison ends with "CMP EBX, EAX", a string comparison (only "="
// is allowed, else error 12) with "CMP EAX, EBX".
void EmitComparison(const Comparison& c);

// "J" + letter + letters, upper-cased, + " NEAR " + target
std::string JumpLine(const std::string& negation, const std::string& letters, const std::string& target);
