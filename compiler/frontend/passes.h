// The four passes of one compile, in the order the driver runs them.
#pragma once
#include <string_view>

void NormaliseSource();   // pass 1: the source -> fixedbas.bas
void WriteSubRecords();   // pass 2: fixedbas.bas -> subs.txt
void CompileProgram();    // pass 3: fixedbas.bas -> Code.txt and Data.txt
void ComposeOutput();     // pass 4: library texts, Code.txt, Data.txt -> the output file

// The fields of the record of procedure i (from 0) that pass 2 wrote: its
// name as written in the SUB line, and its parameter list without the
// blanks that fill the field. Both stay valid until pass 2 runs again.
std::string_view SubRecordName(int i);
std::string_view SubRecordParameters(int i);

// The main pass's reader of the work file, for handlers that take further
// lines themselves (the inline assembler block): false at its end.
bool NextWorkLine();

// Moves the spinner one frame on (only on a terminal).
void ShowProgress();

// Calls each for every first word of the main pass's keyword table, in order.
void ForEachStatementWord(void (*each)(const char* word));
