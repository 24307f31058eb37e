// The process-wide state of one compiler run, all of it in g: options, the
// line being read, the tables, the open blocks, the work files being written
// and the debug information. Every pass reads and writes these members
// directly; ResetState() puts them back to their start-up values (closing
// any work file left open), which the tests and the fuzzing entry need.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/files.h"
#include "host/workdir.h"

struct LabelReference {
  std::string name;      // label name as written after GOTO/GOSUB/MEMADR
  int line;              // source line of the statement that referred to it
  std::string text;      // the statement text, for the error report
};

// The kinds of block that the main pass keeps open until a closing statement.
enum class BlockKind : char {
  kIf = 'I',            // IF ... THEN at the end of its line, closed by END IF
  kSingleLineIf = 'S',  // IF ... THEN statement, closed at the end of its line
  kDo = 'D',            // DO ... LOOP
  kFor = 'F',           // FOR ... NEXT
};

// The record of one open block: what its inner and closing statements need.
struct BlockRecord {
  BlockKind kind;
  int line = 0;             // source line of the opening statement, for error 99
  std::string text;         // the text of the opening statement, for the same report
  int label = 0;            // IF: "iflabel" of its false branch; DO: "dolabel" of its test;
                            // FOR: the number of its "for", "nextfor" and "fortmp" symbols
  int endLabel = 0;         // IF: "iflabel" after the block; DO: "dolabel" after the loop
  // IF only
  int orLabel = 0;          // "iforlabel" of its THEN body, where an OR tail jumps when it holds
  bool elseSeen = false;    // its ELSE has been compiled
  bool orPending = false;   // its OR tail has not been compiled yet
  std::string orTail;       // the rest of the IF line after the top-level "|"
  // FOR only
  std::string forVariable;  // the loop variable as written
  std::string forStep;      // what NEXT adds to the variable before its test; empty without STEP
  bool countsDown = false;  // the STEP was written with a leading "-"
};

// One open SELECT CASE of pass 1.
struct SelectLevel {
  std::string value;        // the expression after SELECT CASE, as written
  bool caseOpen = false;    // a CASE of this level has written an IF still to be closed
};

// A run of lines of one work file (Code.txt or Data.txt) that came from one source line.
struct SourceRun {
  int first;             // first line of the run in its work file (from 1)
  int line;              // the source line
};

// A run of output lines that came from one place (see line_map.h).
struct OutputRun {
  int first;             // first output line of the run (from 1)
  int count;             // output lines in the run
  int file;              // index in MapFiles: the source file or "include\NAME"
  int line;              // line in file of the first output line
  bool step;             // each further output line is the next line of file
};

// A definition of the outline: what it is, its name as written, its line
// and, for a procedure, its parameter text.
struct OutlineDefinition {
  std::string kind, name;
  int line;
  std::string detail;
};

// A block of the outline: its kind ("if", "for", "sub", ...) and its first and
// last source lines.
struct OutlineBlock {
  std::string kind;
  int first, last;
};

// What the outline mode gathers while the passes run; its watches fill it.
struct OutlineState {
  // counts and open blocks before the line being compiled
  int ints = 0, longs = 0, arrays = 0, strings = 0, consts = 0, labels = 0, subs = 0;
  std::string openBlocks;
  bool afterEndSub = false;
  int workLine = 0, line = 0;
  std::string text;
  // results
  std::vector<OutlineDefinition> definitions;
  std::vector<OutlineBlock> blocks;
  std::vector<OutlineBlock> open;  // blocks opened and not yet closed, innermost last
  int openSub = -1;         // number of the procedure being compiled, -1 outside one
  int subFirst = 0;
  std::vector<std::pair<std::string, int>> words;  // lower-case word, line
  std::vector<int> selectLines;  // the SELECT lines of the open SELECT blocks (pass 1)
};

struct CompilerState {
  // ---- options and paths (the driver) ----
  std::string BasFile, AsmFile, ExeFile, LogFile;
  int MaxObjects = 100;             // -max
  int32_t TmpStringSize = 64000;    // -s; written last into the output
  std::string TempDir;              // work directory (host path) chosen and locked at start-up
  bool LogWanted = false;           // -logtofile: LogFile is set once the work directory is known
  host::WorkDirLock WorkLock;       // the lock of TempDir, held from its choice to the end of the run
  std::string Version = "1.0";
  bool DebugInfo = false;           // -g: line labels in the output and the debug file
  bool Optimise = false;            // -O: the output pass improves the compiled code

  // ---- the line being read (all readers) ----
  std::string SourceLine;           // the line being read
  int LinePos = 0;                  // 1-based position of the last character consumed
  int LineEnd = 0;                  // last readable position: before a comment or the line end
  std::vector<uint8_t> InLiteral;   // per position (1-based): inside a double-quoted literal;
                                    // empty when the line holds no literal
  bool LiteralOpenAtEnd = false;    // the line ends inside a literal
  std::string CurrentWord;          // first word of the statement (dispatcher)
  std::string Inner;                // parenthesised text of the last ReadWord
  std::string ArgDelimiter;         // what ended the last ReadArgument
  bool CommaSeparates = false;      // comma form of the separator table
  bool DotForSpace = false;         // the driver's one split at "."

  // ---- passes ----
  int32_t LineNumber = 0;           // lines of the work file read by the main pass
  std::vector<int> SourceLineOf;    // work-file line (from 1) -> source line; filled by pass 1
  int PassOneLine = 0;              // source line being read by pass 1 (0 outside pass 1)
  int ContinueLine = 0;             // the IF compiler left the rest of the line to compile
  int PendingEndIfs = 0;            // single-line IFs of this line still to be closed
  int SubNumber = 0;                // next "Sub" label
  int SubCount = 0;                 // records written to subs.txt by pass 2
  std::vector<SelectLevel> SelectLevels;  // open SELECT CASE blocks, innermost last (pass 1)
  std::string SubRecords;           // the contents of subs.txt, 240 bytes per record
  std::vector<std::string> SubNames;  // lower-case names of the SUBs pass 1 has met

  // ---- object tables (data objects) ----
  std::vector<std::string> IntTable, LongTable, LabelTable;
  std::vector<std::string> ArrayTable, StringTable;   // name (cut to 30) + attribute character
  std::vector<std::string> ConstNames;
  std::vector<int32_t> ConstValues;
  int ConstLimit = 0;               // highest constant number the table holds
  int IntCount = 0, LongCount = 0, ArrayCount = 0, StringCount = 0;
  int ConstCount = 2, LabelCount = 0, InmdCount = 0;
  // name (lower case, cut to 30) -> lowest number, one index per table
  std::unordered_map<std::string, int> IntIndex, LongIndex, ArrayIndex, StringIndex,
      ConstIndex, LabelIndex;
  std::vector<LabelReference> LabelRefs;  // GOTO/GOSUB/MEMADR lines written to Code.txt
  std::vector<int32_t> RawCodeLines;  // Code.txt lines (from 0) that are the user's raw assembler

  // ---- expressions, assignments and declarations (expression compilers) ----
  int TempCount = 0;                // temporary string slots taken by StringAddress, not yet given back
  int StringNesting = 0;            // CompileString calls active; a nested one saves [spush]
  int SkipAgainCount = 0;           // next "SkipAgain" label of a repeated string allocation guard
  std::vector<uint8_t> ImplicitString;  // per string number: 1 when declared by an assignment
  int StackDepth = 0;               // values the code of this statement has pushed and not yet
                                    // popped (EmitPush/EmitPop); 0 after every statement

  // ---- statements and control flow (block statements, the main pass) ----
  std::vector<BlockRecord> OpenBlocks;  // open IF, DO and FOR blocks, innermost last (main pass)
  int NextIfLabel = 0;              // next free "iflabel" number (two per IF)
  int NextOrLabel = 0;              // next free "iforlabel" number (one per IF)
  int NextDoLabel = 0;              // next free "dolabel" number (two per DO)
  int NextForLabel = 0;             // next free "for"/"nextfor" number (one per FOR)
  bool AfterEndSub = false;         // an END SUB was compiled and no SUB or label came since
  int UnreachedLine = 0;            // source line of the first statement that no run can reach; 0 none
  std::string UnreachedText;        // that statement's text, for the warning

  // ---- work files and progress (the passes that write them) ----
  host::LineWriter FixedWriter;     // fixedbas.bas, written by pass 1
  host::LineWriter CodeWriter;      // Code.txt, written by the main pass through the emitter
  host::LineWriter DataWriter;      // Data.txt, the same
  host::LineWriter OutputWriter;    // the assembly file, written by the output pass
  host::LineWriter LogWriter;       // the log of -logtofile, written by the diagnostics
  std::vector<std::string> WorkLines;  // fixedbas.bas as the main pass read it
  size_t NextWorkLine = 0;          // index in WorkLines of the next line to compile
  int SpinnerPhase = 0;             // picture of the progress spinner shown next

  // ---- the line map: where output lines come from (main and output pass) ----
  std::vector<SourceRun> CodeRuns, DataRuns;  // written by the main pass's emitter
  int CodeLines = 0, DataLines = 0;           // lines written to Code.txt and Data.txt
  std::vector<OutputRun> OutputRuns;          // written by the output pass
  std::vector<std::string> MapFiles;          // the files the runs name
  int OutputLines = 0;                        // lines written to the output file
  size_t CodeRunAt = 0, DataRunAt = 0;        // the output pass's place in CodeRuns, DataRuns

  // ---- debug information (-g) ----
  int ImplicitEndLine = 0;          // work-file line (from 1) of the END that pass 1 put in; 0 none
  int PendingLineLabel = 0;         // source line whose label goes before the next instruction; 0 none
  std::vector<int> LabelledLines;   // source lines that got a line label, in the order of the code
  std::vector<uint8_t> LineLabelled;  // per source line (from 1): its label has been placed
  int StackBytes = 0;               // bytes the compiled code has pushed at this point of the code (-g)
  bool StackDepthMoved = false;     // a PUSH or POP came last: a stack label goes before the next instruction
  std::vector<int> StackLabels;     // per stack label (BasLineStackN): the depth from its address on
  bool RawAsmLine = false;          // the next Code.txt line is the user's own assembler (no stack label)
  // Without -g the line starts are noted instead of labelled (for the line
  // file of the executable's fault reports):
  int CodeLinesSeen = 0;            // Code.txt lines emitted so far (the main pass)
  std::vector<std::pair<int, int>> LineStarts;  // (Code.txt line from 0, source line), in code order
  std::vector<int> LineStartAsm;    // per LineStarts entry: its line of the output file (the output pass; 0 when -O left none)
  int CodeEndAsm = 0;               // the output file's line after the last Code.txt line

  // ---- the outline mode ----
  void (*LineWatch)(bool after) = nullptr;  // called around each work line the main pass compiles
  void (*PassOneWatch)() = nullptr;         // called after each source line pass 1 has read
  OutlineState Outline;                     // what the outline has gathered
};

extern CompilerState g;

// Back to the start-up values; the tables are created by CreateTables().
void ResetState();
