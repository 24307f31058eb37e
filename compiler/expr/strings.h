// String expressions: concatenations of literals, string variables, string
// array elements and string functions, built into a destination string whose
// address the generated code holds in EAX; and the temporary string slots.
#pragma once
#include <string_view>

// What one StringAddress did: whether it took a temporary slot that its
// ReleaseTemp must give back.
struct TempSlot {
  bool taken = false;
};

// mode 2 replaces the destination's value, mode 1 appends to it
void CompileString(std::string_view text, int mode);
// The same for the rest of the current line after LinePos, read in place;
// LinePos is put back afterwards.
void CompileStringRest(int mode);
// The string argument at the current position (up to a top-level comma):
// code that leaves the address of a string holding its value in EAX.
TempSlot StringAddress();
TempSlot StringAddressOf(std::string_view text);
void TakeTempSlot();                 // the six lines that take the next slot
void ReleaseTemp(TempSlot slot);     // "DEC word [curtmp]" when slot was taken
