// The compiler's debug file (orvik -g, NAME.DBG) as stubit reads it to
// describe the program to a debugger: the first instruction of each BASIC
// line, the BASIC names with the symbols that hold them, and the SUBs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace stubit {

struct LineRecord {
  std::string label;  // BasLineN
  std::string file;   // the source file the line is in
  int line = 0;
};

// A BASIC name: what it is and where it lives.
struct NameRecord {
  std::string name;   // lower case, with its $ or %
  std::string kind;   // variable, array or constant
  std::string type;   // integer, long, byte or string
  std::vector<std::string> symbols;  // the symbols of the record (a constant: its value)
};

struct SubRecord {
  std::string name;
  std::string label;  // SubN
};

struct DebugRecords {
  std::vector<LineRecord> lines;  // in the order of the code
  std::vector<NameRecord> names;
  std::vector<SubRecord> subs;
  std::string end;  // the "end" record's label: where the compiled code ends (a line file)
  // "stack" records: from the label's address on, the compiled code has
  // pushed this many bytes (in the order of the code)
  std::vector<std::pair<std::string, int>> stack;
};

// Reads the debug file `path`; answers "" or what is wrong with it. Record
// kinds it does not know are skipped.
std::string readDebugRecords(const std::string& path, DebugRecords& out);

}  // namespace stubit
