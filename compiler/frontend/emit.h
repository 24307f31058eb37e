// The one emitter of the main pass: every instruction line goes to Code.txt
// and every declaration line to Data.txt through these two calls, each as one
// CR LF ended line.
#pragma once
#include <string>
#include <string_view>

void EmitCode(std::string_view line);
void EmitData(std::string_view line);

// A Code.txt line joined from its pieces without building temporary strings
// (the expression compilers write many of them).
template <typename... Pieces>
void EmitCodeOf(const Pieces&... pieces) {
  static std::string line;
  line.clear();
  (line.append(std::string_view(pieces)), ...);
  EmitCode(line);
}

bool OpenWorkOutputs();   // creates Code.txt and Data.txt in the work directory
bool CloseWorkOutputs();  // writes out what is pending; false when a write failed
std::string WorkFile(std::string_view name);  // host path of a work file
