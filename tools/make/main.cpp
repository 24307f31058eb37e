// make: builds one document or one project with orvik, nasm and stubit, and
// runs the program in dosvm on request. The editor starts it, in A, as
//   make -normal SRC EXE A [-run R [-window]]
//   make -project OVP EXE A [-run R [-window]]
// where A is the application directory (orvik, stubit, dosvm, include/ and
// errfound.log live there) and R the root directory of the program's files.
// With -window, on a display, the program runs in dosvm's window, which
// stays open after the program's end with how it ended until a key or the
// close box.
// With -g (anywhere after A) the program is compiled with debug information:
// beside EXE go NAME.dbg, the compiler's debug file with every line named in
// its own file, and NAME.elf, the linked program with its symbols for gdb.
// With -O (anywhere after A) the program is compiled with orvik -O.
// With -gdb PORT (anywhere after A; implies -g) the program runs under
// dosvm's debugger: dosvm waits for gdb on 127.0.0.1:PORT (0: a free port,
// which dosvm names on stderr) and the session has no time limit.
// Every build works in a private directory of its own; errfound.log is left
// empty after success and holds the first error otherwise. Backslashes in
// the paths given are read as directory separators, and relative paths are
// read against the current directory (the files a project lists against the
// project file's folder). With -run, make's exit status is the
// program's.
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "asm_messages.h"
#include "debug_file.h"
#include "project.h"
#include "report.h"
#include "run.h"

namespace fs = std::filesystem;

namespace {
struct Request {
  bool project = false;
  std::string input;   // SRC or OVP, as given
  std::string exe;
  std::string appDir;
  bool run = false;
  std::string root;
  bool debug = false;  // -g: debug information beside the executable
  bool optimise = false;  // -O: orvik -O
  std::string gdbPort;  // -gdb PORT: the run waits for a debugger there
  bool window = false;  // the run is shown in a window held open at its end
};

// Where a line of the joined source came from.
struct Origin {
  size_t file;
  int line;
};

struct Build {
  Request req;
  std::string work;                 // the private work directory
  std::vector<std::string> files;   // source files as named in the project (or the document)
  std::vector<Origin> origins;      // one per line of the joined source
  Project project;
  AsmLineMap asmMap;                // lines of PROG.ASM -> their places
};

std::string Slashes(std::string p) {
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(' ') != std::string::npos) last = line;
  }
  return last;
}

std::string FirstLine(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.find_first_not_of(" \r") != std::string::npos) return line;
  return "";
}

// Ends the build with an error in the report; gives make's exit status.
int Fail(const Build& b, int line, const std::string& message, const std::string& file) {
  BuildError e{line, message, b.req.project ? (file.empty() ? b.req.input : file) : ""};
  WriteReport(b.req.appDir, e, b.req.project);
  std::fprintf(stderr, "make: %s\n", message.c_str());
  return 1;
}

// Takes the count words from argv[at] on out of the command line; the
// closing null pointer moves down with the rest.
void DropWords(int& argc, char** argv, int at, int count) {
  for (int j = at; j + count <= argc; ++j) argv[j] = argv[j + count];
  argc -= count;
}

// Takes the flag out of the words after the first four; true when it was there.
bool TakeFlag(int& argc, char** argv, const char* flag) {
  for (int i = 5; i < argc; ++i) {
    if (std::string(argv[i]) != flag) continue;
    DropWords(argc, argv, i, 1);
    return true;
  }
  return false;
}
bool TakeDebugFlag(int& argc, char** argv) { return TakeFlag(argc, argv, "-g"); }

// Takes "-gdb PORT" out of the words after the first four into port; false
// when the flag is there without a port of digits.
bool TakeGdbFlag(int& argc, char** argv, std::string& port) {
  for (int i = 5; i < argc; ++i) {
    if (std::string(argv[i]) != "-gdb") continue;
    if (i + 1 >= argc) return false;
    port = argv[i + 1];
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
      return false;
    DropWords(argc, argv, i, 2);
    return true;
  }
  return true;
}

// A path of the command line: backslashes read as separators, and a
// relative path read against the current directory.
std::string FullPath(const std::string& given) {
  std::string p = Slashes(given);
  if (p.empty()) return p;
  std::error_code ec;
  fs::path full = fs::absolute(p, ec);
  return ec ? p : full.lexically_normal().string();
}

bool ParseArgs(int argc, char** argv, Request& r) {
  if (argc != 5 && argc != 7 && argc != 8) return false;
  std::string mode = argv[1];
  if (mode != "-normal" && mode != "-project") return false;
  r.project = mode == "-project";
  r.input = FullPath(argv[2]);
  r.exe = FullPath(argv[3]);
  r.appDir = FullPath(argv[4]);
  if (argc >= 7) {
    if (std::string(argv[5]) != "-run") return false;
    r.run = true;
    r.root = FullPath(argv[6]);
  }
  if (argc == 8) {
    if (std::string(argv[7]) != "-window") return false;
    r.window = true;
  }
  return !r.appDir.empty();
}

// A file a project lists: a relative path is read against the project
// file's folder (as the editor reads it), an absolute one as it stands.
void InProjectFolder(const std::string& projectFile, std::vector<std::string>& files) {
  fs::path folder = fs::path(projectFile).parent_path();
  for (std::string& file : files)
    if (fs::path(Slashes(file)).is_relative()) file = (folder / Slashes(file)).lexically_normal().string();
}

// The source to compile: the document, or the project's source files joined
// in project order (the first is the main program).
int JoinSources(Build& b, std::ofstream& out) {
  if (b.req.project) {
    std::string reason;
    if (!ReadProject(b.req.input, b.project, reason)) return Fail(b, 0, reason, b.req.input);
    InProjectFolder(b.req.input, b.project.sources);
    InProjectFolder(b.req.input, b.project.assembly);
    if (b.project.sources.empty())
      return Fail(b, 0, "the project lists no source file", b.req.input);
    b.files = b.project.sources;
  } else {
    b.files = {b.req.input};
  }
  for (size_t f = 0; f < b.files.size(); ++f) {
    std::vector<std::string> lines;
    if (!ReadLines(Slashes(b.files[f]), lines))
      return Fail(b, 0, "cannot read the source file " + b.files[f], b.files[f]);
    for (size_t i = 0; i < lines.size(); ++i) {
      out << lines[i] << "\r\n";
      b.origins.push_back({f, static_cast<int>(i + 1)});
    }
  }
  return 0;
}

// The compiler's log names the line of the joined source; the report names
// the line in its own file.
int CompileError(const Build& b, const std::string& log) {
  std::vector<std::string> lines;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  int joined = lines.size() > 2 ? std::atoi(lines[2].c_str()) : 0;
  std::string message = lines.size() > 1 ? lines[1] : "the compiler failed";
  if (joined >= 1 && static_cast<size_t>(joined) <= b.origins.size()) {
    const Origin& o = b.origins[joined - 1];
    return Fail(b, o.line, message, b.files[o.file]);
  }
  return Fail(b, joined, message, b.files.empty() ? "" : b.files[0]);
}

int Compile(Build& b) {
  std::string orvik = FindTool(b.req.appDir, "orvik");
  if (orvik.empty()) return Fail(b, 0, "cannot find orvik in " + b.req.appDir, "");
  std::vector<std::string> args = {"-bas", "prog.bas", "-asm", "prog.asm", "-logtofile"};
  if (b.req.debug) args.push_back("-g");
  if (b.req.optimise) args.push_back("-O");
  if (b.req.project) {
    if (!b.project.maxObjects.empty()) args.insert(args.end(), {"-max", b.project.maxObjects});
    if (!b.project.tempStringSize.empty())
      args.insert(args.end(), {"-s", b.project.tempStringSize});
  }
  std::string shown = b.work + "/orvik.out";
  int status = Run(orvik, args, b.work, {"TEMP=" + b.work, "TMP="}, shown);
  std::string log = ReadText(b.work + "/orvik.log");
  if (!log.empty()) return CompileError(b, log);
  if (status != 0) {
    std::string why = LastLine(ReadText(shown));
    return Fail(b, 0, why.empty() ? "orvik failed with exit status " + std::to_string(status) : why,
                "");
  }
  b.asmMap.Load(b.work + "/asmlines.txt");
  return 0;
}

int CountLines(const std::string& path) {
  std::vector<std::string> lines;
  return ReadLines(path, lines) ? static_cast<int>(lines.size()) : 0;
}

// The project's assembly files go after the compiled program, each in the
// code section unless it says otherwise.
int AddAssembly(Build& b) {
  if (!b.req.project || b.project.assembly.empty()) return 0;
  int written = CountLines(b.work + "/PROG.ASM");
  std::ofstream out(b.work + "/PROG.ASM", std::ios::binary | std::ios::app);
  for (const std::string& file : b.project.assembly) {
    std::vector<std::string> lines;
    if (!ReadLines(Slashes(file), lines)) return Fail(b, 0, "cannot read the assembly file " + file, file);
    out << "section .text\r\n";
    for (const std::string& l : lines) out << l << "\r\n";
    b.asmMap.AddFile(written + 2, static_cast<int>(lines.size()), file);
    written += 1 + static_cast<int>(lines.size());
  }
  return out ? 0 : Fail(b, 0, "cannot write the assembly output", "");
}

bool SameNoCase(const std::string& a, const char* b) {
  return strcasecmp(a.c_str(), b) == 0;
}

// The report of an assembler message: the line of the user's file it
// stands on (the Basic line its code came from, the line of a project's
// assembly file), or line 0 with the place named in the message.
BuildError PlaceOf(const Build& b, const AsmMessage& m) {
  BuildError e;
  e.message = "nasm: " + m.level + ": " + m.text;
  AsmPlace p;
  if (!b.asmMap.Find(m.asmLine, p)) {
    e.message += " (line " + std::to_string(m.asmLine) + " of the compiled program)";
  } else if (SameNoCase(p.file, "PROG.BAS")) {
    if (p.line >= 1 && static_cast<size_t>(p.line) <= b.origins.size()) {
      const Origin& o = b.origins[p.line - 1];
      e.line = o.line;
      e.file = b.files[o.file];
    }
  } else if (p.file.compare(0, 8, "include\\") == 0) {
    e.message += " (in the library text " + p.file + ", line " + std::to_string(p.line) + ")";
  } else {
    e.line = p.line;
    e.file = p.file;
  }
  return e;
}

// The assembler's messages, each at its place on stderr; the first error
// fails the build, and without one the first warning is reported while the
// build goes on. False when the output held no message of that form.
bool AssemblerMessages(const Build& b, const std::string& output, int status, int& rc) {
  std::vector<AsmMessage> messages = ReadAsmMessages(output, "PROG.ASM");
  const BuildError* firstError = nullptr;
  const BuildError* firstWarning = nullptr;
  std::vector<BuildError> placed;
  for (const AsmMessage& m : messages) placed.push_back(PlaceOf(b, m));
  for (size_t i = 0; i < placed.size(); ++i) {
    const BuildError& e = placed[i];
    std::string file = !e.file.empty() ? e.file : (b.files.empty() ? "" : b.files[0]);
    std::fprintf(stderr, "make: %s:%d: %s\n", file.c_str(), e.line, e.message.c_str());
    const BuildError*& first = messages[i].level == "warning" ? firstWarning : firstError;
    if (!first) first = &e;
  }
  rc = 0;
  if (status != 0) {
    if (!firstError) return false;
    rc = Fail(b, firstError->line, firstError->message, firstError->file);
    return true;
  }
  if (!firstWarning) return false;
  BuildError e = *firstWarning;
  if (b.req.project && e.file.empty()) e.file = b.req.input;
  WriteReport(b.req.appDir, e, b.req.project);
  return true;
}

int Assemble(const Build& b) {
  if (b.req.exe.empty()) return Fail(b, 0, "no name was given for the executable", "");
  struct Step {
    const char* tool;
    std::vector<std::string> args;
  } steps[] = {{"nasm", {"-o", "prog.o", "-f", "elf32", "PROG.ASM"}}, {"stubit", {"prog.o"}}};
  if (b.req.debug) {
    steps[1].args = {"--symbols", "prog.elf", "--debug", "lines.dbg", "prog.o"};
  } else {
    // the lines of the compiler's line file, found in nasm's listing
    steps[0].args.insert(steps[0].args.begin(), {"-l", "prog.lst"});
    steps[1].args = {"--listing", "prog.lst", "--lines", "lines.dbg", "prog.o"};
  }
  for (const Step& s : steps) {
    std::string path = FindTool(b.req.appDir, s.tool);
    if (path.empty()) return Fail(b, 0, std::string("cannot find ") + s.tool, "");
    std::string shown = b.work + "/" + s.tool + ".out";
    int status = Run(path, s.args, b.work, {}, shown);
    int rc = 0;
    if (std::string(s.tool) == "nasm" && AssemblerMessages(b, ReadText(shown), status, rc) && rc)
      return rc;
    if (status != 0) {
      std::string why = FirstLine(ReadText(shown));
      return Fail(b, 0, std::string(s.tool) + " failed" + (why.empty() ? "" : ": " + why), "");
    }
  }
  std::error_code ec;
  fs::copy_file(b.work + "/prog.o", b.req.exe, fs::copy_options::overwrite_existing, ec);
  if (ec) return Fail(b, 0, "cannot write " + b.req.exe + ": " + ec.message(), "");
  // A new program file: 0777 less the umask, as stubit made it.
  mode_t mask = umask(0);
  umask(mask);
  chmod(b.req.exe.c_str(), 0777 & ~mask);
  return 0;
}

// A window can be shown: a display is set. Without one the program's
// output goes to the standard output.
bool OnDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

int RunProgram(const Build& b) {
  std::string dosvm = FindTool(b.req.appDir, "dosvm");
  if (dosvm.empty()) return Fail(b, 0, "cannot find dosvm to run the program", "");
  std::string exe = fs::absolute(b.req.exe).string();
  // The person started the program from the editor and ends it there: no
  // time bound beyond the one they set by closing it.
  std::vector<std::string> args = {"--timeout", "none", "--root", b.req.root, exe};
  if (b.req.window && OnDisplay()) args.insert(args.begin(), {"--window", "--hold"});
  if (!b.req.gdbPort.empty()) args.insert(args.begin(), {"--gdb", b.req.gdbPort});
  if (!fs::is_directory(b.req.root)) return Fail(b, 0, "the root " + b.req.root + " is not a folder", "");
  // make ends with the program's own exit status (dosvm's: 1 after a
  // run-time error, 125 after a fault).
  int status = Run(dosvm, args, b.req.root, {}, "");
  if (status < 0) return Fail(b, 0, "cannot start dosvm", "");
  return status;
}

// Without -g: the compiler's line file (its lines' files named as the
// debug file names them), for stubit, whose executable's fault reports then
// name the lines (lines.dbg in the work directory).
int WriteLineFile(const Build& b) {
  auto origin = [&b](int joined, std::string& file, int& line) {
    if (joined < 1 || static_cast<size_t>(joined) > b.origins.size()) return false;
    const Origin& o = b.origins[joined - 1];
    file = Slashes(b.files[o.file]);
    line = o.line;
    return true;
  };
  std::string reason;
  if (!MapDebugFile(b.work + "/lines.dbg", b.work + "/lines.dbg.mapped", origin, reason)) return Fail(b, 0, reason, "");
  std::error_code ec;
  fs::rename(b.work + "/lines.dbg.mapped", b.work + "/lines.dbg", ec);
  if (ec) return Fail(b, 0, "cannot write the line file: " + ec.message(), "");
  return 0;
}

// The debug file beside the executable, its lines named in their own files
// as the project names them, and the copy for stubit's debug information,
// which names them by their paths on this machine (lines.dbg in the work
// directory).
int WriteDebugFile(const Build& b) {
  if (!b.req.debug) return WriteLineFile(b);
  for (bool forStubit : {false, true}) {
    auto origin = [&b, forStubit](int joined, std::string& file, int& line) {
      if (joined < 1 || static_cast<size_t>(joined) > b.origins.size()) return false;
      const Origin& o = b.origins[joined - 1];
      file = forStubit ? fs::absolute(Slashes(b.files[o.file])).lexically_normal().string() : b.files[o.file];
      line = o.line;
      return true;
    };
    std::string reason;
    std::string to = forStubit ? b.work + "/lines.dbg" : fs::path(b.req.exe).replace_extension(".dbg").string();
    if (!MapDebugFile(b.work + "/PROG.DBG", to, origin, reason)) return Fail(b, 0, reason, "");
  }
  return 0;
}

// The linked program with its symbols and debug information beside the executable.
int CopySymbolFile(const Build& b) {
  if (!b.req.debug) return 0;
  std::string elf = fs::path(b.req.exe).replace_extension(".elf").string();
  std::error_code ec;
  fs::copy_file(b.work + "/prog.elf", elf, fs::copy_options::overwrite_existing, ec);
  if (ec) return Fail(b, 0, "cannot write " + elf + ": " + ec.message(), "");
  return 0;
}

int BuildAll(Build& b) {
  std::ofstream joined(b.work + "/prog.bas", std::ios::binary);
  if (int rc = JoinSources(b, joined)) return rc;
  joined.close();
  if (int rc = Compile(b)) return rc;
  if (int rc = AddAssembly(b)) return rc;
  if (int rc = WriteDebugFile(b)) return rc;
  if (int rc = Assemble(b)) return rc;
  if (int rc = CopySymbolFile(b)) return rc;
  return b.req.run ? RunProgram(b) : 0;
}

const char kUsage[] =
    "usage: make -normal SRC EXE APPDIR [-g] [-O] [-gdb PORT] [-run ROOT [-window]]\n"
    "       make -project OVP EXE APPDIR [-g] [-O] [-gdb PORT] [-run ROOT [-window]]\n"
    "       make --help\n"
    "Compiles SRC (or the project OVP) with orvik, assembles and links it into EXE,\n"
    "and with -run runs it in dosvm with ROOT as the root of its files. Relative\n"
    "paths are read against the current directory. APPDIR/errfound.log is left\n"
    "empty after success; otherwise it holds the line number, the message and,\n"
    "for a project, the file. The exit status is 0 after success, 1 after a\n"
    "failed build, 2 after a wrong command line and, with -run, the program's own.\n"
    "  -g        write NAME.dbg and NAME.elf, the debug information, beside EXE\n"
    "  -O        compile with orvik -O (faster code, the same results)\n"
    "  -gdb PORT with -run: run the program under dosvm's debugger on\n"
    "            127.0.0.1:PORT (implies -g)\n"
    "  -window   show the program in a window that stays open after its end\n";
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Build b;
  bool gdbOk = TakeGdbFlag(argc, argv, b.req.gdbPort);
  b.req.debug = TakeDebugFlag(argc, argv) || !b.req.gdbPort.empty();
  b.req.optimise = TakeFlag(argc, argv, "-O");
  if (!gdbOk || !ParseArgs(argc, argv, b.req) || (!b.req.gdbPort.empty() && !b.req.run)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!ClearReport(b.req.appDir)) {
    std::fprintf(stderr, "make: cannot write %s/errfound.log\n", b.req.appDir.c_str());
    return 2;
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvik-make-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return Fail(b, 0, "cannot create a work directory", "");
  b.work = buf.data();
  int rc = BuildAll(b);
  std::error_code ec;
  fs::remove_all(b.work, ec);
  return rc;
}
