// The compiler's start-up: banner, options or the three prompts, the object
// tables, the work directory, the four passes and, when an executable was
// asked for, the assembler and the stub tool.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/objects.h"
#include "frontend/debug_info.h"
#include "frontend/diagnostics.h"
#include "frontend/driver.h"
#include "frontend/passes.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "host/console.h"
#include "host/files.h"
#include "host/process.h"

namespace {
// The work directory: TEMP, replaced by TMP when that is set, each without
// one trailing "\"; the host's temporary directory when both are empty.
std::string FindTempDir() {
  std::string dir;
  for (const char* name : {"TEMP", "TMP"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      dir = v;
      if (!dir.empty() && dir.back() == '\\') dir.pop_back();
    }
  }
  return dir.empty() ? host::HostTempDir() : dir;
}

// The number at the start of a word, as the run time's VAL reads it.
double NumberValue(const std::string& word) {
  const char* s = word.c_str();
  char* end = nullptr;
  double v = std::strtod(s, &end);
  return end == s ? 0.0 : v;
}

void Banner() {
  host::Cls();
  host::Color(9);
  host::Write("Orvik");
  host::Color(15);
  host::WriteLine(" v" + g.Version);
  host::WriteLine("The Orvik BASIC compiler for 32-bit DOS-extender programs");
  host::WriteLine("");
}

void Usage() {
  host::Color(9);
  host::Write("Orvik.exe");
  host::Color(15);
  host::WriteLine(" -bas [file] -asm [file] -exe [file] -s [size] -max [number]");
  host::WriteLine("");
  host::WriteLine(" -bas = Basic file to compile");
  host::WriteLine(" -asm = Destination asm file");
  host::WriteLine(" -exe(optional) = Destination exe, if omited, no exe will be written");
  host::WriteLine(" -s = Set the string block size, read Orvik.txt for more info");
  host::WriteLine(" -max = Set the maximun number of objects, read Orvik.txt for more info");
  host::WriteLine("        Use this if you get the 'All data objects used' Error");
  host::WriteLine(" -g = Debug information: line labels in the asm file, NAME.DBG beside it, NAME.ELF beside the exe");
  host::WriteLine(" -O = Optimise: faster code, the same results (see the language documentation)");
  host::WriteLine("");
}

std::string WithExtension(std::string name, const char* ext) {
  if (name.find('.') == std::string::npos) name += ext;
  return name;
}

// The result of reading the options: go on, or end with this status.
struct Start {
  bool run;
  int status;
};

// Refuses a capacity value that is not positive or does not fit its width.
bool CheckRange(const char* option, double value, double highest, long long& result) {
  double r = std::nearbyint(value);
  if (!(r >= 1 && r <= highest)) {
    host::FreshLine();
    host::WriteLine(std::string("Invalid value for ") + option + ": it must be a number from 1 to " +
                    std::to_string(static_cast<long long>(highest)));
    return false;
  }
  result = static_cast<long long>(r);
  return true;
}

Start ReadOptions(const std::string& commandLine) {
  SetSourceLine(commandLine);
  double maxValue = g.MaxObjects, sizeValue = g.TmpStringSize;
  bool maxGiven = false, sizeGiven = false;
  for (;;) {
    std::string word = ReadWord();
    if (word == "eof") break;
    std::string option = Lower(word);
    if (option == "-bas") {
      g.BasFile = ReadWord();
    } else if (option == "-asm") {
      g.AsmFile = ReadWord();
    } else if (option == "-exe") {
      g.ExeFile = ReadWord();
    } else if (option == "-s") {
      sizeValue = NumberValue(ReadWord());
      sizeGiven = true;
    } else if (option == "-max") {
      maxValue = NumberValue(ReadWord());
      maxGiven = true;
    } else if (option == "-logtofile") {
      g.LogFile = FindTempDir() + "\\orvik.log";
    } else if (option == "-g") {
      g.DebugInfo = true;
    } else if (option == "-o") {
      g.Optimise = true;
    } else if (option == "-h") {
      Usage();
      return {false, 0};
    }
  }
  long long v;
  if (maxGiven) {
    if (!CheckRange("-max", maxValue, 32767, v)) return {false, 2};
    g.MaxObjects = static_cast<int>(v);
  }
  if (sizeGiven) {
    if (!CheckRange("-s", sizeValue, 2147483647.0, v)) return {false, 2};
    g.TmpStringSize = static_cast<int32_t>(v);
  }
  if (g.BasFile.find('.') == std::string::npos) g.BasFile += ".BAS";
  if (g.AsmFile.find('.') == std::string::npos) g.AsmFile += ".ASM";
  if (!g.ExeFile.empty()) g.ExeFile = WithExtension(g.ExeFile, ".EXE");
  return {true, 0};
}

std::string Ask() {
  std::string answer;
  if (!host::ReadLine(answer)) answer.clear();
  return answer;
}

Start AskNames() {
  host::Color(9);
  host::Write("Basic ");
  host::Color(15);
  host::Write("File: ");
  std::string answer = Ask();
  if (answer.empty()) return {false, 0};
  SetSourceLine(answer);
  g.DotForSpace = true;
  std::string base = Upper(ReadWord());
  std::string ext = ReadWord();
  g.DotForSpace = false;
  if (ext == "eof") ext = "BAS";
  host::Color(9);
  host::Write("Asm");
  host::Color(15);
  host::Write(" File [" + base + ".ASM]: ");
  g.AsmFile = Ask();
  if (g.AsmFile.empty()) g.AsmFile = base;
  host::Color(9);
  host::Write("EXE");
  host::Color(15);
  host::Write(" File [" + base + ".EXE]: ");
  g.ExeFile = Ask();
  if (g.ExeFile.empty()) g.ExeFile = base;
  g.AsmFile = WithExtension(g.AsmFile, ".ASM");
  g.ExeFile = WithExtension(g.ExeFile, ".EXE");
  g.BasFile = base + "." + ext;
  return {true, 0};
}

// nasm, then stubit; each is checked, and stubit runs only after nasm succeeded.
int BuildExecutable() {
  host::Locate(10, 1);
  std::string exe = host::HostPath(g.ExeFile), asmFile = host::HostPath(g.AsmFile);
  struct Step {
    const char* program;
    std::vector<std::string> args;
  } steps[] = {{"nasm", {"-o", exe, "-f", "elf32", asmFile}}, {"stubit", {exe}}};
  if (g.DebugInfo) steps[1].args = {"--symbols", host::HostPath(SymbolFileName()), exe};
  for (const Step& step : steps) {
    std::string path = host::FindProgram(step.program);
    if (path.empty()) {
      host::FreshLine();
      host::WriteLine(std::string("Cannot start ") + step.program +
                      ": it is neither beside orvik nor on PATH");
      return 3;
    }
    int status = host::RunProgram(path, step.args);
    if (status != 0) {
      host::FreshLine();
      host::WriteLine(std::string(step.program) + " failed" +
                      (status < 0 ? " to start" : " with exit status " + std::to_string(status)) +
                      "; no executable was made");
      return 3;
    }
  }
  return 0;
}

int RunCompilerImpl(const std::string& commandLine) {
  Banner();
  Start start = commandLine.empty() ? AskNames() : ReadOptions(commandLine);
  if (!start.run) return start.status;
  CreateTables();
  g.TempDir = FindTempDir();
  try {
    if (!OpenLog()) InternalError("cannot create the log " + g.LogFile + ": " + host::ErrnoText());
    host::Locate(4, 1);
    host::Write("Compiling...        ");
    NormaliseSource();
    WriteSubRecords();
    CompileProgram();
    CloseLog();
    ComposeOutput();
    if (g.DebugInfo) WriteDebugFile();
  } catch (const CompileStop& stop) {
    CloseLog();
    return stop.status;
  }
  host::FreshLine();
  if (!g.ExeFile.empty()) return BuildExecutable();
  return 0;
}
}  // namespace


int RunCompiler(const std::string& commandLine) {
  ResetState();
  return RunCompilerImpl(commandLine);
}
