// Memory, port and system statements: POKE, OUT, MEMCOPY and MEMFILL in
// their byte (5), word (2) and double word (4) forms, SETVECT, RANDOMIZE,
// and WAITKEY/SLEEP.
#include <string>

#include "expr/numeric.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "statements/handlers.h"

namespace {
void Compile(const std::string& text) { CompileNumeric(text, 4); }

// The suffix of a width's register or routine: byte, word, double word.
const char* ByWidth(int width, const char* byte, const char* word, const char* dword) {
  if (width == 5) return byte;
  if (width == 2) return word;
  if (width == 4) return dword;
  InternalError("unknown access width " + std::to_string(width));
}
}  // namespace

// POKE address, value
void CompilePoke(int width, int) {
  std::string address = ReadArgument(0);
  std::string value = ReadArgument(0);
  Compile(address);
  EmitPush("EAX");
  Compile(value);
  EmitPop("EBX");
  EmitCode(std::string("MOV [EBX], ") + ByWidth(width, "AL", "AX", "EAX"));
}

// OUT port, value
void CompileOut(int width, int) {
  std::string port = ReadArgument(0);
  std::string value = ReadArgument(0);
  Compile(port);
  EmitPush("EAX");
  Compile(value);
  EmitPop("EDX");
  EmitCode(std::string("OUT DX, ") + ByWidth(width, "AL", "AX", "EAX"));
}

// MEMCOPY a1, a2, a3: EAX a1, EBX a2, ECX a3
void CompileMemCopy(int width, int) {
  std::string a1 = ReadArgument(0);
  std::string a2 = ReadArgument(0);
  std::string a3 = ReadArgument(0);
  Compile(a3);
  EmitPush("EAX");
  Compile(a2);
  EmitPush("EAX");
  Compile(a1);
  EmitPop("EBX");
  EmitPop("ECX");
  EmitCode(std::string("Call NEAR ") + ByWidth(width, "Memcopy", "Memcopyw", "Memcopyd"));
}

// MEMFILL a1, a2, a3: EAX a3 (the value), EBX a1, ECX a2
void CompileMemFill(int width, int) {
  std::string a1 = ReadArgument(0);
  std::string a2 = ReadArgument(0);
  std::string a3 = ReadArgument(0);
  Compile(a2);
  EmitPush("EAX");
  Compile(a1);
  EmitPush("EAX");
  Compile(a3);
  EmitPop("EBX");
  EmitPop("ECX");
  EmitCode(std::string("Call NEAR ") + ByWidth(width, "Memfill", "Memfillw", "Memfilld"));
}

// SETVECT number, handler | SETVECT number, @label
void CompileSetVect(int, int) {
  std::string number = ReadArgument(0);
  std::string handler = ReadArgument(0);
  std::string word;
  {
    LineScope line(handler);
    word = ReadWord();
  }
  Compile(number);
  EmitCode("MOV BL, AL");
  if (!word.empty() && word[0] == '@') {
    EmitCode("MEMADR " + word.substr(1));
  } else {
    Compile(handler);
    EmitCode("MOV EDX, EAX");
  }
  EmitCode("CALL SetVect");
}

// RANDOMIZE seed
void CompileRandomize(int, int) {
  std::string seed = ReadArgument(0);
  Compile(seed);
  EmitCode("mov [Rand3], ax");
  EmitCode("mov bx, 3");
  EmitCode("mov dx, 0");
  EmitCode("div bx");
  EmitCode("mov [Rand1], ax");
  EmitCode("shl ax, 1");
  EmitCode("mov [Rand2], ax");
}

// WAITKEY and SLEEP: wait for a key (an argument is never read)
void CompileWaitKey(int, int) {
  EmitCode("XOR AX, AX");
  EmitCode("INT 16h");
}
