// The process-wide state of one compiler run. Every pass reads and writes
// these members directly; ResetState() puts them back to their start-up
// values, which the tests and the fuzzing entry need.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct LabelReference {
  std::string name;      // label name as written after GOTO/GOSUB/MEMADR
  int line;              // source line of the statement that referred to it
  std::string text;      // the statement text, for the error report
};

struct CompilerState {
  // ---- options and paths (the driver) ----
  std::string BasFile, AsmFile, ExeFile, LogFile;
  int MaxObjects = 100;             // -max
  int32_t TmpStringSize = 64000;    // -s; written last into the output
  std::string TempDir;              // work directory, DOS form, no trailing "\"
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

  // ---- compile-time stacks (block statements) ----
  std::vector<int> BlockStack;
  std::vector<std::string> ForStack;

  // ---- passes ----
  int32_t LineNumber = 0;           // lines of the work file read by the main pass
  std::vector<int> SourceLineOf;    // work-file line (from 1) -> source line; filled by pass 1
  int PassOneLine = 0;              // source line being read by pass 1 (0 outside pass 1)
  int ContinueLine = 0;             // the IF compiler left the rest of the line to compile
  int PendingEndIfs = 0;            // single-line IFs of this line still to be closed
  int SubNumber = 0;                // next "Sub" label
  int SubCount = 0;                 // records written to subs.txt by pass 2
  int SelectDepth = 0;              // open SELECT CASE blocks (pass 1)
  std::vector<std::string> SelectValues;  // SELECT expression per open level
  int SelectOpen = 0;               // a CASE of the innermost SELECT opened an IF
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
  int32_t CodeLineCount = 0;        // lines written to Code.txt so far
  std::vector<int32_t> RawCodeLines;  // Code.txt lines (from 0) that are the user's raw assembler

  // ---- expressions, assignments and declarations (expression compilers) ----
  int TempCount = 0;                // temporary string slots taken by StringAddress, not yet given back
  int StringNesting = 0;            // CompileString calls active; a nested one saves [spush]
  int SkipAgainCount = 0;           // next "SkipAgain" label of a repeated string allocation guard
  std::vector<uint8_t> ImplicitString;  // per string number: 1 when declared by an assignment

  // ---- statements and control flow (later handlers add their counters here) ----
  int CurrentFor = -1;              // number of the innermost open FOR loop
  int NextIfLabel = 0;              // next free "iflabel" number (two per IF)
  int CurrentIf = 0;                // false label of the innermost open IF + 2; 0 when none is open
  int ElseSeen = 0;                 // the innermost open IF has had its ELSE
  int OrPending = 0;                // the innermost open IF has an OR tail still to compile
  int NextOrLabel = 0;              // next free "iforlabel" number (one per IF)
  int CurrentOrLabel = 0;           // "iforlabel" number of the innermost open IF (its THEN body)
  std::vector<std::string> IfTails; // stored OR tails: the rest of an IF line after a top-level "|"
  int NextDoLabel = 0;              // next free "dolabel" number (two per DO)
  int CurrentDo = 0;                // top label of the innermost open DO + 2; 0 when none is open
  int NextForLabel = 0;             // next free "for"/"nextfor" number (one per FOR)
  std::string OpenBlocks;           // kinds of the open blocks, innermost last: 'I' IF, 'S' single-line IF, 'D' DO, 'F' FOR
  std::vector<int> OpenBlockLines;  // per open block: the source line of its opening statement
  std::vector<std::string> OpenBlockTexts;  // per open block: the text of its opening statement
  bool AfterEndSub = false;         // an END SUB was compiled and no SUB or label came since
  int UnreachedLine = 0;            // source line of the first statement that no run can reach; 0 none
  std::string UnreachedText;        // that statement's text, for the warning

  // ---- debug information (-g) ----
  int ImplicitEndLine = 0;          // work-file line (from 1) of the END that pass 1 put in; 0 none
  int PendingLineLabel = 0;         // source line whose label goes before the next instruction; 0 none
  std::vector<int> LabelledLines;   // source lines that got a line label, in the order of the code
  std::vector<uint8_t> LineLabelled;  // per source line (from 1): its label has been placed
};

extern CompilerState g;

// Back to the start-up values; the tables are created by CreateTables().
void ResetState();
