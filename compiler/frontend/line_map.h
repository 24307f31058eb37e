// Where each line of the output file came from, so that the assembler's
// messages can name the user's own file and line. The main pass notes the
// source line of every Code.txt and Data.txt line it writes; the output pass
// notes the origin of every line it writes out; the map is kept in memory
// and written beside the other work files as "asmlines.txt". It is a side
// table: the output file itself is the same with or without it.
//
// asmlines.txt, one run of output lines per line, CR LF ended, fields
// separated by TAB:
//   FIRST  COUNT  FILE  LINE  STEP
// output lines FIRST to FIRST + COUNT - 1 came from line LINE of FILE (the
// source file as the compiler was given it, or "include\NAME" for a library
// text); with STEP 1 each further output line is the next line of FILE,
// with STEP 0 all of them come from LINE. Lines the compiler makes itself
// (the banner, the exit routine, the size of the string area) are in no run.
#pragma once
#include <string>
#include <string_view>

// The main pass: the line just written to Code.txt or Data.txt came from
// the source line being compiled.
void NoteCodeLine();
void NoteDataLine();

// The output pass: the next line written to the output file came from ...
void MapSourceCodeLine(int codeLine);   // ... the Code.txt line (from 1)
void MapSourceDataLine(int dataLine);   // ... the Data.txt line (from 1)
int MapLibraryText(const std::string& text);  // the number of a library text, for:
void MapLibraryLine(int text, int line);       // ... a line of that library text
void MapGeneratedLine();                // ... the output pass itself

// Writes asmlines.txt into the work folder.
void WriteLineMap();

// The assembler's message line with a place in the output file (asmPath as
// the assembler was given it, "PATH:LINE: ...") turned into the place it
// came from; any other line as it is.
std::string TranslateAssemblerLine(std::string_view message, const std::string& asmPath);
