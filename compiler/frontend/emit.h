// The one emitter of the main pass: every instruction line goes to Code.txt
// and every declaration line to Data.txt through these two calls, each as one
// CR LF ended line.
#pragma once
#include <string>
#include <string_view>

void EmitCode(std::string_view line);
void EmitData(std::string_view line);
// A line of the user's own assembler (an ASM block or a "." line): written
// as it is, and never changed by the optimiser.
void EmitRawCode(std::string_view line);

// "PUSH operand" and "POP operand": the only way a handler puts a value on the
// run-time stack and takes it back, so that the main pass counts the depth in
// g.StackDepth (and, with -g, the depth the stack labels give; see
// NoteStackMove). A POP with nothing pushed is an internal error.
void EmitPush(std::string_view operand);
void EmitPop(std::string_view operand);
// At the end of a statement every value its code pushed has been popped
// again; a value left on the stack is an internal error.
void CheckStackBalanced();

// A Code.txt line joined from its pieces without building temporary strings
// (the expression compilers write many of them).
template <typename... Pieces>
void EmitCodeOf(const Pieces&... pieces) {
  static std::string line;
  line.clear();
  (line.append(std::string_view(pieces)), ...);
  EmitCode(line);
}

// A GOTO, GOSUB or MEMADR placeholder line of Code.txt, which the output
// pass turns into a jump, a call or an address of the label named by the
// rest of the line: the instruction that replaces the placeholder word
// ("JMP NEAR Label", "CALL NEAR Label", "MOV EDX, Label") and the label's
// name; nullptr when the line is no placeholder.
const char* PlaceholderOf(std::string_view line, std::string_view& label);

bool OpenWorkOutputs();   // creates Code.txt and Data.txt in the work directory
bool CloseWorkOutputs();  // writes out what is pending; false when a write failed
std::string WorkFile(std::string_view name);  // host path of a work file
