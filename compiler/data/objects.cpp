/*
 * Keeps the program's named objects in tables in the shared state g and turns names into numbers.
 * A declaration appends the name to the table of its kind and indexes it under the current count,
 * which also numbers the symbol written to the output; constants get no symbol and keep their
 * value here. Lookups search the indexes, not the tables. CreateTables must run before the first
 * declaration, since it empties the tables and gives TRUE and FALSE the numbers 0 and 1.
 */
#include "data/objects.h"

#include <cmath>

#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"

namespace {
constexpr size_t kNameWidth = 30;

std::string Stored(std::string_view name) { return std::string(name.substr(0, kNameWidth)); }

int Find(const std::unordered_map<std::string, int>& index, const std::string& key) {
  auto it = index.find(key);
  return it == index.end() ? -1 : it->second;
}

// Enters the name under number n unless a lower number already holds it.
void Index(std::unordered_map<std::string, int>& index, std::string_view name, int n) {
  index.emplace(NameKey(name), n);
}

// The literal text between apostrophes, each apostrophe written as 39, so
// that the assembler accepts it: it's gives 'it', 39, 's'.
std::string LiteralOperand(std::string_view text) {
  if (text.find('\'') == std::string_view::npos) return "'" + std::string(text) + "'";
  std::string out;
  size_t i = 0;
  while (i <= text.size()) {
    size_t j = text.find('\'', i);
    if (j == std::string_view::npos) j = text.size();
    // Neighbouring apostrophes leave an empty run, which writes no piece: ''a gives 39, 39, 'a'.
    if (j > i) {
      if (!out.empty()) out += ", ";
      out += "'" + std::string(text.substr(i, j - i)) + "'";
    }
    if (j < text.size()) {
      if (!out.empty()) out += ", ";
      out += "39";
    }
    // After the last run j is the text's size, so i passes it and the loop ends.
    i = j + 1;
  }
  return out;
}
}  // namespace

std::string NameKey(std::string_view name) { return Lower(name.substr(0, kNameWidth)); }

void CreateTables() {
  int n = g.MaxObjects;
  // round(n / 2) with halves to even, and never fewer than TRUE and FALSE need.
  g.ConstLimit = static_cast<int>(std::nearbyint(n / 2.0));
  if (g.ConstLimit < 1) g.ConstLimit = 1;
  g.IntTable.clear();
  g.LongTable.clear();
  g.ArrayTable.clear();
  g.StringTable.clear();
  g.LabelTable.clear();
  g.ConstNames = {"TRUE", "FALSE"};
  g.ConstValues = {-1, 0};
  g.ConstIndex.clear();
  Index(g.ConstIndex, "TRUE", 0);
  Index(g.ConstIndex, "FALSE", 1);
  g.ConstCount = 2;
}

ObjectRef LookupObject(std::string& name) {
  name = Lower(name);
  return LookupObject(std::string_view(name));
}

// Labels are not searched here, so a label and a variable of the same name do not hide each other.
ObjectRef LookupObject(std::string_view name) {
  std::string key = NameKey(name);
  int n;
  if ((n = Find(g.IntIndex, key)) >= 0) return {n, kInteger};
  if ((n = Find(g.LongIndex, key)) >= 0) return {n, kLong};
  if ((n = Find(g.ArrayIndex, key)) >= 0) return {n, kArray};
  if ((n = Find(g.StringIndex, key)) >= 0) return {n, kString};
  if ((n = Find(g.ConstIndex, key)) >= 0) return {n, kConstant};
  return {-1, -1};
}

void DeclareObject(const std::string& name, int kind, int32_t value) {
  switch (kind) {
    case kConstant:
      // The count includes TRUE and FALSE: with MaxObjects 5 the bound is 2.5, so a constant is
      // accepted at count 2 and refused at 3.
      if (g.ConstCount > g.MaxObjects / 2.0) ReportError(3);
      g.ConstNames.push_back(Stored(name));
      g.ConstValues.push_back(value);
      Index(g.ConstIndex, name, g.ConstCount);
      ++g.ConstCount;
      return;
    case kInteger:
      if (g.IntCount > g.MaxObjects) ReportError(3);
      EmitData("IntVar" + std::to_string(g.IntCount) + " DW " + NumText(value));
      g.IntTable.push_back(Stored(name));
      Index(g.IntIndex, name, g.IntCount++);
      return;
    case kLong:
      if (g.LongCount > g.MaxObjects) ReportError(3);
      EmitData("LongVar" + std::to_string(g.LongCount) + " DD " + NumText(value));
      g.LongTable.push_back(Stored(name));
      Index(g.LongIndex, name, g.LongCount++);
      return;
    case kArray: {
      if (g.ArrayCount > g.MaxObjects) ReportError(3);
      std::string n = std::to_string(g.ArrayCount);
      EmitData("ArrayOffset" + n + " DD 0");
      EmitData("ArrayHandle" + n + " DD 0");
      // The element type follows the cut name as one extra character, so ArrayElementType finds it
      // at the end whatever the name's length.
      g.ArrayTable.push_back(Stored(name) + static_cast<char>(value & 0xFFFF));
      Index(g.ArrayIndex, name, g.ArrayCount++);
      return;
    }
    case kString: {
      if (g.StringCount > g.MaxObjects) ReportError(3);
      std::string n = std::to_string(g.StringCount);
      // The zero matters: code for a string first met in an assignment allocates its block only
      // while this cell is 0.
      EmitData("StringOffset" + n + " DD 0");
      EmitData("StringHandle" + n + " DD 0");
      EmitData("StringMax" + n + " DD 0");
      g.StringTable.push_back(Stored(name) + static_cast<char>(value));
      Index(g.StringIndex, name, g.StringCount++);
      return;
    }
    default:
      return;
  }
}

// The name is a copy, so the lookup's lower-casing does not reach the caller. An integer or long
// of the same name is found first and leads to error 4.
int ArrayElementType(std::string name) {
  ObjectRef r = LookupObject(name);
  if (r.kind != kArray) ReportError(4);
  return static_cast<unsigned char>(g.ArrayTable[r.number].back());
}

int StringArrayFlag(std::string name) {
  ObjectRef r = LookupObject(name);
  if (r.kind != kString) ReportError(4);
  return static_cast<unsigned char>(g.StringTable[r.number].back());
}

int32_t ConstantValue(int number) { return g.ConstValues[number]; }

void DeclareLiteral(std::string_view text) {
  // Literals are not looked up or shared: equal texts get separate numbers, and the one just
  // written is InmdCount - 1 afterwards.
  EmitData("Inmd" + std::to_string(g.InmdCount) + " DB " + LiteralOperand(text));
  ++g.InmdCount;
}

void DefineLabel(const std::string& name) {
  EmitCode("Label" + std::to_string(g.LabelCount) + ":    ; " + name);
  g.LabelTable.push_back(Stored(name));
  // A repeated label still gets its own number and output line, but LabelNumber keeps returning
  // the first.
  Index(g.LabelIndex, name, g.LabelCount++);
}

int LabelNumber(std::string_view name) { return Find(g.LabelIndex, NameKey(name)); }
