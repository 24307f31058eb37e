// The assembler's messages about the assembled file, turned into places of
// the user's own files: the compiler's map asmlines.txt says where each line
// of its output came from, and the project's assembly files appended after
// it are added here.
#pragma once
#include <string>
#include <vector>

// A place: a file as the compiler or the project named it, and a line in it.
struct AsmPlace {
  std::string file;
  int line = 0;
};

class AsmLineMap {
 public:
  // Reads the compiler's map; false when it cannot be read.
  bool Load(const std::string& path);
  // The lines first to first + count - 1 of the assembled file are the lines
  // 1 to count of file.
  void AddFile(int first, int count, const std::string& file);
  // The place of line n of the assembled file; false when no run holds it
  // (a line the compiler made itself).
  bool Find(int n, AsmPlace& place) const;

 private:
  struct Run {
    int first, count;
    std::string file;
    int line;
    bool step;
  };
  std::vector<Run> runs_;
};

// One message of the assembler about a line of the assembled file.
struct AsmMessage {
  int asmLine = 0;
  std::string level;  // "error" or "warning"
  std::string text;   // what follows the level
};

// The messages of the assembler's output that name the file asmName, in
// their order.
std::vector<AsmMessage> ReadAsmMessages(const std::string& output, const std::string& asmName);
