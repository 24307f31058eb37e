// The four passes of one compile, in the order the driver runs them.
#pragma once

void NormaliseSource();   // pass 1: the source -> fixedbas.bas
void WriteSubRecords();   // pass 2: fixedbas.bas -> subs.txt
void CompileProgram();    // pass 3: fixedbas.bas -> Code.txt and Data.txt
void ComposeOutput();     // pass 4: library texts, Code.txt, Data.txt -> the output file

// The main pass's reader of the work file, for handlers that take further
// lines themselves (the inline assembler block): false at its end.
bool NextWorkLine();

// Moves the spinner one frame on (only on a terminal).
void ShowProgress();
