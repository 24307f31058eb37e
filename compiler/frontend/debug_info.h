// Debug information (-g): a label of our own before the first instruction of
// each source line, and the debug file that names those labels and the data
// symbols of every BASIC name. Without -g none of this writes anything.
#pragma once
#include <string>
#include <string_view>

// The prefix of the line labels: "BasLine" followed by the source line.
// No generated family and no library routine begins with it.
inline constexpr std::string_view kLineLabelPrefix = "BasLine";

// The label that -g puts after the last compiled instruction, before the
// library: where the code of the BASIC lines ends. It begins with the line
// labels' prefix, so no raw assembler line can define it.
inline constexpr std::string_view kCodeEndLabel = "BasLineEnd";

// The main pass starts the work-file line g.LineNumber: its source line's
// label waits for the first instruction that the line compiles to.
void StartLineLabel();

// The emitter's hook, called with every Code.txt line before it is written:
// places the waiting line label when the line is an instruction.
void PlaceLineLabel(std::string_view codeLine);

// The emitter's hook after a PUSH (sign 1) or POP (sign -1) of operand:
// with -g the depth of the stack moved, and a stack label goes before the
// next instruction.
void NoteStackMove(std::string_view operand, int sign);

// A line of raw assembler (inline block or "." line) is the user's own: it
// gets no line label, and it must not use a name of the line-label family
// (error 2, "Name already used").
void RawAssemblerLine(std::string_view text);

// The name of the debug file: the assembly file with the extension ".DBG".
std::string DebugFileName();

// The name of the linked program that stubit keeps for gdb (--symbols): the
// executable with the extension ".ELF".
std::string SymbolFileName();

// Writes the debug file after the output pass.
void WriteDebugFile();

// Without -g no label marks the lines; the output pass tells where each
// line's first instruction went: Code.txt line `codeLine` (from 0) is line
// `outputLine` (from 1) of the output file.
void NoteOutputLine(int codeLine, int outputLine);

// The same under -O, where the optimiser may have dropped lines: `text`, an
// instruction or not, is what Code.txt line `codeLine` became. A source
// line whose first instruction was dropped starts at its next instruction
// that is left; one with no instruction left gets no line start (0).
void NoteOptimisedOutputLine(int codeLine, std::string_view text, int outputLine);

// The line file (work file lines.dbg, without -g): the debug file's format
// with "@N" (line N of the output file) in place of each line's label, the
// SUB records, and an "end" record with the output line after the compiled
// code. stubit reads it with nasm's listing of the output file, so that the
// executable's fault reports name the BASIC lines.
std::string LineFileName();
void WriteLineFile();
