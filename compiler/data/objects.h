// The data objects of a program: integers, longs, arrays, strings, constants
// and labels. Each is known by a number in its table and appears in the
// output only under a generated symbol (IntVar3, ArrayOffset0, Label2, ...).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum ObjectKind {
  kNone = -1,
  kArray = 1,
  kInteger = 2,
  kString = 3,
  kLong = 4,
  kConstant = 5,
};

struct ObjectRef {
  int number;  // index in its table, -1 when there is no such object
  int kind;    // ObjectKind, -1 when there is no such object
};

// Creates the tables with the sizes that -max asks for and enters TRUE and FALSE.
void CreateTables();

// The search key of a name: lower case, cut to the 30 characters a table keeps.
std::string NameKey(std::string_view name);

// First match in the order integers, longs, arrays, strings, constants,
// lowest number first. The name is turned to lower case in place.
ObjectRef LookupObject(std::string& name);
ObjectRef LookupObject(std::string_view name);

void DeclareObject(const std::string& name, int kind, int32_t value);
int ArrayElementType(std::string name);   // 5 byte, 2 integer, 4 long; error 4 if no array
int StringArrayFlag(std::string name);    // 0 simple, 1 array; error 4 if no string
int32_t ConstantValue(int number);

void DeclareLiteral(std::string_view text);  // "Inmd" n " DB '" text "'"
void DefineLabel(const std::string& name);   // "Label" n ":    ; " name
int LabelNumber(std::string_view name);      // -1 when no label has the name
