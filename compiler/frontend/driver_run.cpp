// The compiler's start-up: banner, options or the three prompts, the object
// tables, the work directory, the four passes and, when an executable was
// asked for, the assembler and the stub tool.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/objects.h"
#include "frontend/debug_info.h"
#include "frontend/diagnostics.h"
#include "frontend/driver.h"
#include "frontend/emit.h"
#include "frontend/line_map.h"
#include "frontend/passes.h"
#include "frontend/reader.h"
#include "frontend/state.h"
#include "host/console.h"
#include "host/files.h"
#include "host/process.h"
#include "host/workdir.h"

namespace {
// The folder the user named for the work files: TEMP, replaced by TMP when
// that is set, each without one trailing "\"; when both are empty the
// folder "orvik" of the user's runtime folder, else the host's temporary
// folder. shown tells where the name came from.
std::string NamedWorkDir(std::string& shown) {
  std::string dir;
  bool named = false;
  for (const char* name : {"TEMP", "TMP"}) {
    const char* v = std::getenv(name);
    if (v && *v) {
      dir = v;
      if (dir.back() == '\\') dir.pop_back();
      shown = std::string("named by ") + name;
      named = true;
    }
  }
  if (!named) {
    std::string runtime = host::UserRuntimeDir();
    if (!runtime.empty()) {
      shown = "in XDG_RUNTIME_DIR";
      return runtime;
    }
    shown = "in the system's temporary folder";
    return host::HostTempDir();
  }
  return dir.empty() ? std::string("/") : host::HostPath(dir);
}

// A number word as the options take it: decimal digits, with an optional
// sign and fraction, and nothing else ("12k" is no number).
bool NumberWord(const std::string& word, double& value) {
  size_t i = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
  size_t digits = 0;
  for (; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i) ++digits;
  if (i < word.size() && word[i] == '.')
    for (++i; i < word.size() && std::isdigit(static_cast<unsigned char>(word[i])); ++i) ++digits;
  if (digits == 0 || i != word.size()) return false;
  value = std::strtod(word.c_str(), nullptr);
  return true;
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
  static const char* const kLines[] = {
      " -bas FILE -asm FILE [-exe FILE] [-s SIZE] [-max NUMBER] [-logtofile] [-g]",
      "      [-O]",
      "",
      " -bas FILE    the Basic file to compile (.BAS is added to a name without '.')",
      " -asm FILE    the assembly file to write (.ASM is added to a name without '.')",
      " -exe FILE    also build this executable with nasm and stubit (.EXE is added",
      "              to a name without '.'); without it no executable is written",
      " -s SIZE      bytes of the temporary string area: 1024 per temporary string,",
      "              from 1024 to 2147483647 (default 64000)",
      " -max NUMBER  size of the object tables, from 1 to 32767 (default 100); raise",
      "              it when you get the 'All data objects used' Error",
      " -logtofile   write errors to orvik.log in the work folder, not to the screen",
      " -g           debug information: line labels in the asm file, NAME.DBG beside",
      "              it, NAME.ELF beside the exe",
      " -O           optimise: faster code, the same results (see the language",
      "              documentation)",
      " -h, --help   print this text",
      "",
      "Without options orvik asks for the three file names. The work files go to",
      "the folder named by TMP, else TEMP, else to a private folder (orvik in",
      "XDG_RUNTIME_DIR, or orvik-UID in the system's temporary folder).",
      "",
  };
  host::Color(9);
  host::Write("orvik");
  host::Color(15);
  for (const char* line : kLines) host::WriteLine(line);
}

std::string WithExtension(std::string name, const char* ext) {
  if (name.find('.') == std::string::npos) name += ext;
  return name;
}

// The result of reading the options: go on, or end with this status.
struct Start {
  // When run is false, status is the exit status of the whole run: 0 after -h or an empty file
  // name, 2 after a refused capacity.
  bool run;
  int status;
};

// The options of the command line and what each takes after it.
enum class Takes { Nothing, File, Number };
struct Option {
  const char* name;
  Takes takes;
};
const Option kOptions[] = {{"-bas", Takes::File},      {"-asm", Takes::File},
                           {"-exe", Takes::File},      {"-s", Takes::Number},
                           {"-max", Takes::Number},    {"-logtofile", Takes::Nothing},
                           {"-g", Takes::Nothing},     {"-o", Takes::Nothing},
                           {"-h", Takes::Nothing},
                           {"--help", Takes::Nothing}};

const Option* FindOption(const std::string& lowerWord) {
  for (const Option& o : kOptions)
    if (lowerWord == o.name) return &o;
  return nullptr;
}

bool IsHelp(const std::string& lowerWord) { return lowerWord == "-h" || lowerWord == "--help"; }

// A capacity value: a number word, rounded, from lowest to highest.
long long CapacityValue(const char* option, const std::string& word, double lowest,
                        double highest) {
  double value = 0;
  double r = NumberWord(word, value) ? std::nearbyint(value) : lowest - 1;
  if (!(r >= lowest && r <= highest))
    UserMistake(std::string("Invalid value for ") + option + ": it must be a number from " +
                std::to_string(static_cast<long long>(lowest)) + " to " +
                std::to_string(static_cast<long long>(highest)));
  return static_cast<long long>(r);
}

// The value word of an option; an option at the end of the line, or followed
// by another option, has none.
std::string OptionValue(const Option& o) {
  std::string value = ReadWord();
  if (value == "eof" || FindOption(Lower(value)))
    UserMistake(std::string("Missing value for ") + o.name + ": it must be followed by " +
                (o.takes == Takes::File ? "a file name" : "a number"));
  return value;
}

Start ReadOptions(const std::string& commandLine) {
  // -h (or --help) anywhere prints the usage text, whatever else is there.
  SetSourceLine(commandLine);
  for (std::string word = ReadWord(); word != "eof"; word = ReadWord())
    if (IsHelp(Lower(word))) {
      Usage();
      return {false, 0};
    }
  SetSourceLine(commandLine);
  std::string sizeWord, maxWord;
  for (std::string word = ReadWord(); word != "eof"; word = ReadWord()) {
    std::string name = Lower(word);
    const Option* o = FindOption(name);
    if (!o && word[0] == '-') UserMistake("Unknown option " + word + ": orvik -h lists the options");
    if (!o) UserMistake("Unexpected word " + word + ": give the source file with -bas FILE");
    if (name == "-logtofile") g.LogWanted = true;
    if (name == "-g") g.DebugInfo = true;
    if (name == "-o") g.Optimise = true;
    if (o->takes == Takes::Nothing) continue;
    std::string value = OptionValue(*o);
    if (name == "-bas") g.BasFile = value;
    if (name == "-asm") g.AsmFile = value;
    if (name == "-exe") g.ExeFile = value;
    if (name == "-s") sizeWord = value;
    if (name == "-max") maxWord = value;
  }
  if (g.BasFile.empty()) UserMistake("No source file: give it with -bas FILE");
  if (g.AsmFile.empty()) UserMistake("No assembly file: give it with -asm FILE");
  if (!maxWord.empty()) g.MaxObjects = static_cast<int>(CapacityValue("-max", maxWord, 1, 32767));
  // One temporary string takes 1024 bytes of the area.
  if (!sizeWord.empty())
    g.TmpStringSize = static_cast<int32_t>(CapacityValue("-s", sizeWord, 1024, 2147483647.0));
  if (g.BasFile.find('.') == std::string::npos) g.BasFile += ".BAS";
  if (g.AsmFile.find('.') == std::string::npos) g.AsmFile += ".ASM";
  if (!g.ExeFile.empty()) g.ExeFile = WithExtension(g.ExeFile, ".EXE");
  return {true, 0};
}

std::string Ask() {
  std::string answer;
  // A failed read, such as at the end of input, counts as an empty answer: it ends the run at the
  // first prompt and takes the default name at the other two.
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
  // While this flag is set, the name is read as two words split at the dot: "prog.bas" gives base
  // "PROG" and extension "bas", and plain "prog" gives "eof", replaced by "BAS". It is cleared at
  // once because the passes use the same reader.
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
  // Unlike the -exe option, an empty answer here means the default name, so a run with prompts
  // goes on to build an executable.
  if (g.ExeFile.empty()) g.ExeFile = base;
  g.AsmFile = WithExtension(g.AsmFile, ".ASM");
  g.ExeFile = WithExtension(g.ExeFile, ".EXE");
  g.BasFile = base + "." + ext;
  return {true, 0};
}

// What an outside program wrote, each line with a place in the assembly
// file turned into the place it came from.
void ShowToolOutput(const std::string& shown, const std::string& asmFile) {
  size_t i = 0;
  while (i < shown.size()) {
    size_t j = shown.find('\n', i);
    if (j == std::string::npos) j = shown.size();
    std::string line = shown.substr(i, j - i);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    host::FreshLine();
    host::WriteLine(TranslateAssemblerLine(line, asmFile));
    i = j + 1;
  }
}

// nasm, then stubit; each is checked, and stubit runs only after nasm succeeded.
int BuildExecutable() {
  host::Locate(10, 1);
  std::string exe = host::HostPath(g.ExeFile), asmFile = host::HostPath(g.AsmFile);
  struct Step {
    const char* program;
    std::vector<std::string> args;
  } steps[] = {{"nasm", {"-o", exe, "-f", "elf32", asmFile}}, {"stubit", {exe}}};
  const std::string listing = WorkFile("listing.lst");
  if (g.DebugInfo) {
    steps[1].args = {"--symbols", host::HostPath(SymbolFileName()), "--debug", host::HostPath(DebugFileName()), exe};
  } else {
    // nasm's listing gives the addresses of the line starts of the line file
    steps[0].args.insert(steps[0].args.begin(), {"-l", listing});
    steps[1].args = {"--listing", listing, "--lines", LineFileName(), exe};
  }
  // The listing is as large as the output file and more: it goes once read.
  struct Gone {
    std::string path;
    ~Gone() {
      if (!path.empty()) std::remove(path.c_str());
    }
  } gone{g.DebugInfo ? "" : listing};
  for (const Step& step : steps) {
    std::string path = host::FindProgram(step.program);
    if (path.empty()) {
      host::FreshLine();
      host::WriteLine(std::string("Cannot start ") + step.program +
                      ": it is neither beside orvik nor on PATH");
      return 3;
    }
    // The assembler's messages name the places of the source they came from.
    std::string shown;
    int status = host::RunProgram(path, step.args, &shown);
    ShowToolOutput(shown, asmFile);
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

// The folder of a file that is to be written must exist.
void CheckOutputFolder(const char* what, const std::string& dosName) {
  std::string path = host::HostPath(dosName);
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return;
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  if (!host::IsDirectory(folder))
    UserMistake(std::string("Cannot write the ") + what + " " + dosName + ": the folder " + folder +
                " does not exist");
}

// The work folder chosen and locked for the whole run; the log in it.
void PrepareWorkDir() {
  std::string from;
  std::string named = NamedWorkDir(from);
  std::string error;
  if (!host::ChooseWorkDir(named, "(" + from + ")", g.TempDir, error) ||
      !g.WorkLock.Acquire(g.TempDir, error))
    UserMistake(error);
  if (g.LogWanted) g.LogFile = g.TempDir + "/orvik.log";
  if (!OpenLog()) UserMistake("Cannot create the log " + g.LogFile + ": " + host::ErrnoText());
}

int RunCompilerImpl(const std::string& commandLine) {
  Banner();
  Start start = commandLine.empty() ? AskNames() : ReadOptions(commandLine);
  if (!start.run) return start.status;
  CreateTables();
  PrepareWorkDir();
  CheckOutputFolder("assembly file", g.AsmFile);
  if (!g.ExeFile.empty()) CheckOutputFolder("executable", g.ExeFile);
  host::Locate(4, 1);
  host::Write("Compiling...        ");
  NormaliseSource();
  WriteSubRecords();
  CompileProgram();
  ComposeOutput();
  if (g.DebugInfo) WriteDebugFile();
  if (!g.DebugInfo) WriteLineFile();
  CloseLog();
  host::FreshLine();
  if (!g.ExeFile.empty()) return BuildExecutable();
  return 0;
}
}  // namespace


int RunCompiler(const std::string& commandLine) {
  ResetState();
  int status;
  try {
    status = RunCompilerImpl(commandLine);
  } catch (const CompileStop& stop) {
    CloseLog();
    status = stop.status;
  }
  // The work folder is free for the next compile once the run is over.
  g.WorkLock.Release();
  return status;
}
