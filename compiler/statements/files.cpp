// The file statements: OPEN, CLOSE, GET, PUT, XGET, XPUT, LINE INPUT, the
// DOS file and directory commands KILL, MKDIR, CHDIR, KILLDIR, and SHELL.
// Names handed to DOS get a zero byte appended (" + CHR$(0)").
#include <string>

#include "data/objects.h"
#include "expr/numeric.h"
#include "expr/strings.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "statements/handlers.h"
#include "statements/statements.h"

namespace {
std::string Num(int n) { return std::to_string(n); }

// The first word of a text: "eof" when the text holds none.
std::string FirstWord(const std::string& text, std::string* inner = nullptr) {
  LineScope line(text);
  std::string local;
  std::string word = ReadWord(inner ? *inner : local);
  return word;
}

bool Given(const std::string& text) { return FirstWord(text) != "eof"; }

// Moves the file pointer of the channel in EAX to byte position - 1 and
// records the new position; EAX, EBX and ECX are kept.
void EmitPositioning(const std::string& position) {
  EmitPush("EAX");
  EmitPush("EBX");
  EmitPush("ECX");
  EmitPush("eax");
  EmitCode("Shl eax, 1");
  EmitCode("add eax, filehandle");
  EmitCode("mov bx, [eax]");
  EmitPush("EBX");
  CompileNumeric(position, 4);
  EmitCode("mov ebx, tmp");
  EmitCode("DEC eax");
  EmitCode("mov [ebx], eax");
  EmitCode("mov cx, [ebx+2]");
  EmitCode("mov dx, [ebx]");
  EmitPop("EBX");
  EmitCode("mov ax, 4200h");
  EmitCode("INT 21H");
  EmitPop("EBX");
  EmitCode("Shl ebx, 2");
  EmitCode("ADD EBX, filepos");
  EmitCode("MOV [EBX], ax");
  EmitCode("MOV [EBX+2], dx");
  EmitPop("ECX");
  EmitPop("EBX");
  EmitPop("EAX");
}
}  // namespace

// OPEN name FOR INPUT|OUTPUT|BINARY AS channel
void CompileOpen(int, int) {
  std::string name = ReadArgument(4) + " + CHR$(0)";
  std::string mode = Lower(ReadWord());
  int modeNumber;
  if (mode == "input") {
    modeNumber = 0;
  } else if (mode == "output") {
    modeNumber = 1;
  } else if (mode == "binary") {
    modeNumber = 2;
  } else {
    ReportError(15);
  }
  if (Lower(ReadWord()) != "as") ReportError(20);
  std::string channel = ReadArgument(0);
  TakeTempSlot();
  CompileString(name, 2);
  EmitPush("EAX");
  CompileNumeric(channel, 4);
  EmitPop("EBX");
  EmitCode("MOV ECX, " + Num(modeNumber));
  EmitCode("CALL NEAR OpenFile");
  EmitCode("DEC word [curtmp]");
}

// CLOSE channel (one word)
void CompileClose(int, int) {
  std::string channel = ReadWord();
  CompileNumeric(channel, 4);
  EmitCode("CALL NEAR CloseFile");
}

// GET|PUT channel, [count,] position, variable
// XGET|XPUT channel, count, position, address
// direction 1 reads (GET, XGET), 2 writes; extended 1 for the X forms.
void CompileGetPut(int direction, int extended) {
  std::string a[5];
  for (int i = 1; i <= 4; ++i) a[i] = ReadArgument(0);
  std::string channel = a[1], count, position, variable;
  if (a[4] == "eof") {
    if (extended == 1) ReportError(1);
    position = a[2];
    variable = a[3];
  } else {
    count = a[2];
    position = a[3];
    variable = a[4];
  }
  const bool countGiven = Given(count);
  bool element = false;

  if (extended == 1) {
    CompileNumeric(variable, 4);
    EmitPush("EAX");
    CompileNumeric(count, 4);
    EmitCode("mov ecx, eax");
    EmitPop("EBX");
  } else {
    std::string index;
    std::string name = FirstWord(variable, &index);
    ObjectRef obj = LookupObject(name);
    const std::string n = Num(obj.number);
    switch (obj.kind) {
      case kInteger:
        EmitCode("MOV EBX, IntVar" + n);
        EmitCode("MOV ecx, 2");
        break;
      case kLong:
        EmitCode("MOV EBX, LongVar" + n);
        EmitCode("MOV ecx, 4");
        break;
      case kString:
        // An element of a string array is read by GetString, which keeps
        // it inside the element; XGET and every other variable keep Get.
        element = !index.empty() && StringArrayFlag(name) == 1;
        if (element) {
          EmitPush("EAX");
          CompileNumeric(index, 4);
          EmitCode("MOV EBX, [StringMax" + n + "]");
          EmitCode("MUL EBX");
          EmitCode("ADD EAX, [StringOffset" + n + "]");
          EmitCode("MOV EBX, EAX");
          EmitPop("EAX");
        } else {
          EmitCode("MOV EBX, [StringOffset" + n + "]");
        }
        if (countGiven) {
          EmitPush("EBX");
          CompileNumeric(count, 4);
          EmitPop("EBX");
          EmitCode("MOV ECX, EAX");
          EmitCode("MOV [EBX], EAX");
        } else {
          EmitCode("MOV ECX, [EBX]");
        }
        EmitCode("ADD EBX, 4");
        break;
      case kArray: {
        int type = ArrayElementType(name);
        EmitPush("EAX");
        // an array named without an index starts at its element 0
        CompileNumeric(index.empty() ? std::string("0") : index, 4);
        if (type == 2) EmitCode("SHL EAX, 1");
        if (type == 4) EmitCode("SHL EAX, 2");
        EmitCode("MOV EBX, [ArrayOffset" + n + "]");
        EmitCode("ADD EBX, EAX");
        EmitPop("EAX");
        if (countGiven) {
          EmitPush("EBX");
          CompileNumeric(count, 4);
          EmitPop("EBX");
          if (type == 2) EmitCode("SHL EAX, 1");
          if (type == 4) EmitCode("SHL EAX, 2");
          EmitCode("MOV ECX, EAX");
        } else {
          EmitCode(type == 2 ? "MOV ecx, 2" : type == 4 ? "MOV ecx, 4" : "MOV ecx, 1");
        }
        break;
      }
      case kConstant:
        ReportError(10);
      default:
        ReportError(6);
    }
  }
  CompileNumeric(channel, 4);
  if (Given(position)) EmitPositioning(position);
  if (direction == 2) EmitCode("CALL NEAR Put");
  else EmitCode(element ? "CALL NEAR GetString" : "CALL NEAR Get");
}

// LINE INPUT channel, variable
void CompileLineInput() {
  std::string channel = ReadArgument(0);
  std::string variable = ReadArgument(0);
  size_t first = variable.find_first_not_of(" \t");
  variable = first == std::string::npos ? std::string() : variable.substr(first);
  if (channel == "eof" || variable == "eof" || variable.empty()) ReportError(1);
  // Only a string (or an element of a string array) can take a line.
  ObjectRef obj{-1, -1};
  {
    LineScope target(variable);
    std::string index;
    obj = LookupObject(std::string_view(ReadWord(index)));
  }
  if (obj.kind == kNone) ReportError(6);
  if (obj.kind != kString) ReportError(10);
  CompileNumeric("VARPTR(" + variable + ")", 4);
  EmitPush("EAX");
  CompileNumeric(channel, 4);
  EmitPop("EBX");
  EmitCode("CALL NEAR FileInput");
}

// KILL (1), MKDIR (2), CHDIR (3), KILLDIR (4) name
void CompileFileCommand(int command, int) {
  std::string name = ReadArgument(0) + " + CHR$(0)";
  TakeTempSlot();
  CompileString(name, 2);
  EmitCode("ADD EAX, 4");
  EmitCode("MOV EDX, EAX");
  static const char* const kFunctions[] = {"", "MOV AH, 41h", "MOV AH, 39h", "MOV AH, 3Bh",
                                           "MOV AH, 3Ah"};
  if (command < 1 || command > 4) InternalError("unknown file command");
  EmitCode(kFunctions[command]);
  EmitCode("INT 21h");
  EmitCode("DEC word [curtmp]");
}

// SHELL program [, arguments]
void CompileShell(int, int) {
  std::string program = ReadArgument(0);
  if (program == "eof") ReportError(1);
  std::string arguments = ReadArgument(0);
  // without arguments the command tail is the carriage return alone
  arguments = arguments == "eof" ? std::string("CHR$(0Dh)") : arguments + " + CHR$(0Dh)";
  program += " + CHR$(0)";
  TempSlot argumentSlot = StringAddressOf(arguments);
  EmitPush("EAX");
  TempSlot programSlot = StringAddressOf(program);
  EmitPop("EBX");
  EmitCode("CALL Shell");
  ReleaseTemp(programSlot);
  ReleaseTemp(argumentSlot);
}
