// dosvm [options] PROGRAM.EXE [arguments]: runs a program made by stubit in
// a virtual 32-bit DOS-extender machine (see docs/dosvm.md).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "root_paths.h"
#include "machine.h"
#include "option_numbers.h"
#include "services.h"
#include "trace.h"
#include "png_writer.h"
#include "window.h"

namespace fs = std::filesystem;
using namespace dosvm;

namespace {

// Turns the command line and the state of the host into one Session, runs the program in a Machine
// built on it, and reduces the outcome to an exit code. Standard descriptors and tracing are set
// up before the options are read; engine, deadline, keys, text translation and root are settled
// before the Machine exists, as its paths are worked out against that root. After the run come the
// held window, the picture files, the closing of the window, and last the text screen and the
// flush of stdout. Bad options leave through usageError, which does not return; later failures
// change the exit code only where they do not hide an earlier, more telling one.
const char* kUsage =
    "usage: dosvm [options] PROGRAM.EXE [arguments]\n"
    "  --screen               print the final 80x25 text screen at exit\n"
    "  --keys TEXT            keystrokes to type (\\r \\n \\e \\t \\b \\\\ \\xNN \\[up] \\[f1] ...)\n"
    "  --root DIR             confine file operations to DIR (default: the program's directory)\n"
    "  --allow-host-shell     let SHELL run host commands (else only programs inside the root)\n"
    "  --timeout SECONDS      stop the program after this much time (default 600, 0 or none: never)\n"
    "  --max-instructions N   stop the program after N instructions (default 0: none)\n"
    "  --memory MIB           guest memory in MiB, 8 to 3072 (default 64)\n"
    "  --code-buffer MIB      memory for the translated code in MiB, 4 to 1024 (default 32;\n"
    "                         the Unicorn engine only)\n"
    "  --max-disk-bytes N     bytes the programs may write to files (K, M, G: KiB, MiB, GiB;\n"
    "                         default 1G, none: no limit)\n"
    "  --max-files N          files and directories they may create (default 4096, none: no limit)\n"
    "  --max-shell-depth N    programs running inside one another by SHELL, 0 to 16 (default 8)\n"
    "  --max-memory-total MIB guest memory of all programs running at once (default 4096)\n"
    "  --engine unicorn|native|auto\n"
    "                         what runs the program's code: the Unicorn emulator, or the\n"
    "                         processor in a confined child process (native); auto (the\n"
    "                         default) is native where the kernel offers 32-bit code and\n"
    "                         the confinement can be set up, else unicorn.\n"
    "                         --max-instructions and --gdb always run on unicorn\n"
    "  --output-text auto|raw|utf-8\n"
    "                         the program's text on stdout and stderr: code page 437 in\n"
    "                         UTF-8 with the control characters as glyphs (utf-8), as it\n"
    "                         is (raw), or utf-8 on a terminal and raw elsewhere (auto)\n"
    "  --verbose              say on stderr which engine runs the program, and why\n"
    "                         when it is not the one asked for\n"
    "  --mouse X,Y[,BUTTONS][*N][;X,Y[,BUTTONS][*N]...]\n"
    "                         the mouse's position and buttons; with several states,\n"
    "                         each answers N position reads (default 1), then the next\n"
    "  --png FILE             write the final screen as a PNG picture at exit\n"
    "  --window, --no-window  show the screen live in a window, or never (default:\n"
    "                         a window when a display is set and output is a terminal)\n"
    "  --hold                 at the end, keep the window with the final screen and\n"
    "                         how the program ended, until a key or the close box\n"
    "  --window-shot FILE     write what the window shows at exit as a PNG\n"
    "  --gdb PORT             before the first instruction, wait for gdb on 127.0.0.1:PORT\n"
    "                         (0: a free port, told on stderr) and let it debug the program\n"
    "Tracing: DOSVM_TRACE=int,port,dos,mem (or all) writes events to stderr.\n";

// Callers count on this not returning: parseNumber, for one, dereferences its optional right after
// the check that leads here.
[[noreturn]] void usageError(const std::string& message) {
  std::fprintf(stderr, "dosvm: %s\n%s", message.c_str(), kUsage);
  std::exit(kExitUsage);
}

// The largest values the numeric options take; anything above is refused.
constexpr double kMaxTimeoutSeconds = 10'000'000;           // about 115 days
constexpr uint64_t kMaxInstructionCount = 1'000'000'000'000'000ull;
constexpr uint64_t kMaxDiskBytes = 1ull << 50;              // 1 PiB
constexpr uint64_t kMaxFileCount = 1'000'000'000;
constexpr uint64_t kMaxShellDepthAllowed = 16;
constexpr uint64_t kMaxMemoryTotalMiB = 1u << 20;           // 1 TiB

// A whole number from `min` to `max` for `option`; "none" is kNoLimit where
// the option allows it.
uint64_t parseNumber(const std::string& option, const std::string& text, uint64_t min, uint64_t max,
                     bool noneAllowed = false) {
  if (noneAllowed && text == "none") return kNoLimit;
  // The parser enforces only the upper bound, so the lower one is tested here. With --memory 4 the
  // text parses, but 4 is below 8 and the message names the range 8 to 3072.
  std::optional<uint64_t> v = parseWholeNumber(text, max);
  if (!v || *v < min)
    usageError(option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
               (noneAllowed ? " or none" : "") + ", not \"" + text + "\"");
  return *v;
}

// Reads options up to the first word that is not one, which becomes the program; what follows goes
// to the program untouched, even words that start with a dash. Where an option is repeated, the
// later value replaces the earlier one.
Options parseOptions(int argc, char** argv) {
  Options o;
  int i = 1;
  // Takes the next word as the value and moves i onto it, so the loop's own i++ then steps past
  // it. The word is taken even when it starts with a dash.
  auto value = [&](const std::string& option) -> std::string {
    if (i + 1 >= argc) usageError(option + " needs a value");
    return argv[++i];
  };
  for (; i < argc; i++) {
    std::string a = argv[i];
    // A lone "-" is too short to be an option and so counts as the program's name.
    if (a.size() < 2 || a[0] != '-') break;
    std::string v;
    size_t eq = a.find('=');
    bool inlineValue = a.rfind("--", 0) == 0 && eq != std::string::npos;
    // The value must be copied before the name is cut. The split is at the first equals sign:
    // --keys=a=b gives the option --keys with the value a=b. Only words with two dashes are split.
    if (inlineValue) v = a.substr(eq + 1), a = a.substr(0, eq);
    // Must be called once at most per option, since without an inline value each call uses up
    // another word.
    auto arg = [&] { return inlineValue ? v : value(a); };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (a == "--screen") {
      o.screen = true;
    } else if (a == "--allow-host-shell") {
      o.allowHostShell = true;
    } else if (a == "--keys") {
      o.keys = arg();
    } else if (a == "--root") {
      o.root = arg();
    } else if (a == "--timeout") {
      std::string t = arg();
      // "none" becomes 0, which main treats as no deadline at all; an empty result means the text
      // was refused.
      std::optional<double> seconds = t == "none" ? 0.0 : parseSeconds(t, kMaxTimeoutSeconds);
      if (!seconds) usageError("--timeout needs a number of seconds up to 10000000, 0 or none, not \"" + t + "\"");
      o.timeoutSeconds = *seconds;
    } else if (a == "--max-instructions") {
      o.maxInstructions = parseNumber(a, arg(), 0, kMaxInstructionCount);
    } else if (a == "--memory") {
      // The range check comes before the narrowing, so the cast to 32 bits cannot lose anything.
      o.memoryMiB = uint32_t(parseNumber(a, arg(), 8, 3072));
    } else if (a == "--code-buffer") {
      o.codeBufferMiB = uint32_t(parseNumber(a, arg(), 4, 1024));
    } else if (a == "--max-disk-bytes") {
      std::string t = arg();
      std::optional<uint64_t> bytes = t == "none" ? kNoLimit : parseByteCount(t, kMaxDiskBytes);
      if (!bytes) usageError("--max-disk-bytes needs a number of bytes (K, M or G after it for KiB, MiB, GiB) or none, not \"" + t + "\"");
      o.maxDiskBytes = *bytes;
    } else if (a == "--max-files") {
      o.maxFiles = parseNumber(a, arg(), 0, kMaxFileCount, true);
    } else if (a == "--max-shell-depth") {
      o.maxShellDepth = parseNumber(a, arg(), 0, kMaxShellDepthAllowed);
    } else if (a == "--max-memory-total") {
      o.maxMemoryTotalMiB = parseNumber(a, arg(), 8, kMaxMemoryTotalMiB);
    } else if (a == "--engine") {
      std::string t = arg();
      if (t == "native") o.engine = EngineKind::Native;
      else if (t == "unicorn") o.engine = EngineKind::Unicorn;
      else if (t == "auto") o.engine = EngineKind::Auto;
      else usageError("--engine must be unicorn, native or auto, not \"" + t + "\"");
    } else if (a == "--output-text") {
      std::string t = arg();
      if (t == "auto") o.textOutput = TextOutput::Auto;
      else if (t == "raw") o.textOutput = TextOutput::Raw;
      else if (t == "utf-8") o.textOutput = TextOutput::Utf8;
      else usageError("--output-text must be auto, raw or utf-8, not \"" + t + "\"");
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--mouse") {
      std::string t = arg();
      std::string error = parseMouseScript(t, o.mouseScript);  // mouse_script.cpp
      if (!error.empty()) usageError("--mouse: " + error);
      // Element 0 exists here: the parser goes through its loop at least once even for an empty
      // text, and each pass either adds a state or returns an error.
      o.mouseX = o.mouseScript[0].x, o.mouseY = o.mouseScript[0].y, o.mouseButtons = o.mouseScript[0].buttons;
      // A single state read once is just a starting position, so the script is dropped and
      // positions the program sets later hold. "100,50" ends up with no script; "100,50*3" stays
      // one and overrides the position for three reads.
      if (o.mouseScript.size() == 1 && o.mouseScript[0].reads == 1) o.mouseScript.clear();
    } else if (a == "--png") {
      o.png = arg();
    } else if (a == "--window-shot") {
      o.windowShot = arg();
      // A snapshot needs a window, so this asks for one as --window does. Of the options that set
      // this field, the last on the command line wins.
      o.window = 1;
    } else if (a == "--gdb") {
      // Port 0 is a valid request for a free port, so whether gdb is wanted is tested with >= 0,
      // not with nonzero.
      o.gdbPort = int(parseNumber(a, arg(), 0, 65535));
    } else if (a == "--window") {
      o.window = 1;
    } else if (a == "--hold") {
      o.hold = true;
    } else if (a == "--no-window") {
      o.window = 0;
    } else if (a == "--") {
      // Steps past the "--" itself, so that the next word is the program even if it starts with a
      // dash.
      i++;
      break;
    } else {
      usageError("unknown option " + a);
    }
  }
  // Compared only after the loop, because the two options may come in either order and one of them
  // may be left at its default.
  if (o.maxMemoryTotalMiB < guestMemoryMiB(o.memoryMiB))
    usageError("--max-memory-total (" + std::to_string(o.maxMemoryTotalMiB) + " MiB) is less than --memory");
  if (i >= argc) usageError("no program given");
  o.program = argv[i++];
  for (; i < argc; i++) o.arguments.push_back(argv[i]);
  return o;
}

// At exit: the PNG of the final screen and of the window, then the window
// closes. A picture that cannot be written makes the run fail.
int finishGraphics(Machine& m, int code) {
  const Options& o = m.s.opt;
  auto failed = [&](const std::string& file, const std::string& why) {
    std::fprintf(stderr, "dosvm: cannot write %s: %s\n", file.c_str(), why.c_str());
    // An exit code that is already nonzero is kept, so a failed picture does not hide how the
    // program ended. If both pictures fail after a clean run, both are reported and the code is
    // kExitCantCreate.
    return code ? code : kExitCantCreate;
  };
  if (!o.png.empty()) {
    std::string why = writePng(vgaPicture(m), o.png);
    if (!why.empty()) code = failed(o.png, why);
  }
  if (!o.windowShot.empty()) {
    // Has to come before windowClose, while there is still a window to take the picture from.
    std::string why = windowSnapshot(m, o.windowShot);
    if (!why.empty()) code = failed(o.windowShot, why);
  }
  windowClose();
  return code;
}

// A standard descriptor that is closed (`>&-`) gets /dev/null opened for
// reading: nothing dosvm opens later takes its number (guest memory or a
// file of the program would then receive the output), and a write to it
// fails as to a closed one.
void reserveStandardDescriptors() {
  // Goes upwards because open returns the lowest free number: with 0 settled, a closed 1 is the
  // next one handed out, and so on.
  for (int fd = 0; fd <= 2; fd++) {
    // F_GETFD only asks about the descriptor and changes nothing. Just EBADF means that it is
    // closed.
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null = open("/dev/null", O_RDONLY);
    // When open already returned the wanted number, it must stay open; closing it would free the
    // slot again.
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, before anything else here can open a file and be given one of the numbers 0 to 2.
  reserveStandardDescriptors();
  // A file size limit of the host makes a write fail (EFBIG), reported as
  // any other failed write, instead of killing dosvm.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!traceConfigure(std::getenv("DOSVM_TRACE"))) return kExitUsage;
  Session s;
  s.opt = parseOptions(argc, argv);
  // The instruction budget and gdb's single steps need the emulator: said
  // at once when the native engine was asked for, else with --verbose.
  if (s.opt.engine != EngineKind::Unicorn && (s.opt.maxInstructions || s.opt.gdbPort >= 0)) {
    // If both options are given, only --max-instructions is named as the reason.
    const char* option = s.opt.maxInstructions ? "--max-instructions" : "--gdb";
    if (s.opt.engine == EngineKind::Native && !s.opt.verbose)
      std::fprintf(stderr, "dosvm: %s runs the program on the Unicorn engine\n", option);
    s.engineReason = std::string(option) + " needs the emulator";
    s.opt.engine = EngineKind::Unicorn;
  }
  // The timeout counts from here, so building the machine and opening the window use up part of
  // it.
  s.started = std::chrono::steady_clock::now();
  s.ticksAtStart = ticksSinceMidnightNow();
  // The limit on --timeout keeps this conversion in range: 10,000,000 seconds are 10^16
  // nanoseconds, well within a signed 64-bit count.
  if (s.opt.timeoutSeconds > 0)
    s.deadline = s.started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(s.opt.timeoutSeconds));
  if (s.opt.keys) {
    std::string error;
    s.keys = decodeKeys(*s.opt.keys, error);
    if (!error.empty()) usageError("--keys: " + error);
  }
  // With --keys, stdin does not count as a terminal even if it is one. An empty --keys text still
  // counts as given.
  s.stdinTerminal = !s.opt.keys && isatty(STDIN_FILENO);
  s.stdoutTerminal = isatty(STDOUT_FILENO);
  // The program's text: as a PC screen shows it on a terminal, as it is
  // in a pipe or file, unless --output-text says otherwise.
  auto translated = [&](bool terminal) {
    // Raw gives false even on a terminal, and utf-8 gives true even into a file; only auto looks
    // at where the text goes.
    return s.opt.textOutput == TextOutput::Utf8 || (s.opt.textOutput == TextOutput::Auto && terminal);
  };
  s.out.translate = translated(s.stdoutTerminal);
  s.out.terminal = s.stdoutTerminal;
  // Decided separately from stdout: with stdout sent to a file and stderr on a terminal, auto
  // leaves the output raw but translates the errors.
  s.translateErrors = translated(isatty(STDERR_FILENO));

  std::error_code ec;
  // Made absolute so that parent_path below yields a directory even for a bare name: PROG.EXE
  // started in /work gives the root /work. The error_code overloads report failure through ec
  // instead of throwing.
  fs::path program = fs::absolute(s.opt.program, ec);
  fs::file_status status = fs::status(program, ec);
  // The status follows symbolic links, so a link to a regular file is accepted.
  if (!fs::is_regular_file(status)) {
    const char* why = fs::is_directory(status) ? "it is a directory"
                      : fs::exists(status)     ? "not a regular file"
                                               : "no such file";
    std::fprintf(stderr, "dosvm: cannot open %s: %s\n", escapeGuestText(s.opt.program).c_str(), why);
    return kExitNoInput;
  }
  fs::path root = s.opt.root.empty() ? program.parent_path() : fs::path(s.opt.root);
  // Set before the Machine is built and before componentsBelowRoot is called, which measures paths
  // against s.root.path.
  s.root = ConfinedRoot(root);
  if (!s.root.fd || !fs::is_directory(s.root.path, ec)) {
    std::fprintf(stderr, "dosvm: the root %s is not a directory\n", root.c_str());
    return kExitUsage;
  }

  Machine m(s, program.string(), s.opt.arguments);
  // The program's path as the program sees it: below the root when it lies
  // there, else as a file of the root directory.
  std::vector<std::string> below;
  // canonical resolves symbolic links, so the real location decides. With the root /games, a
  // program at /tools/RUN.EXE lies outside and is presented as RUN.EXE directly in the root.
  if (!componentsBelowRoot(s.root.path, fs::canonical(program, ec), below)) below = {program.filename().string()};
  m.dosProgramPath = dosPathOf(below);
  // The current directory: the host's, when it lies inside the root.
  if (!componentsBelowRoot(s.root.path, fs::current_path(ec), m.cwd)) m.cwd.clear();

  // The live window: asked for, or by default with a display and a terminal.
  bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  // The setting has three states: 1 is asked for, 0 is refused, and below 0 is not said, where the
  // display and terminal decide.
  if (s.opt.window == 1 || (s.opt.window < 0 && display && isatty(STDOUT_FILENO))) {
    std::string why = windowOpen();
    // A window that cannot be opened does not stop the run, and it is mentioned only when one was
    // asked for.
    if (!why.empty() && s.opt.window == 1) std::fprintf(stderr, "dosvm: no window: %s\n", why.c_str());
  }

  int code = m.run();
  // Must precede finishGraphics, which closes the window.
  if (s.opt.hold) windowHold(m, code);
  code = finishGraphics(m, code);
  // Remembered before the screen is written, so that only an output error that is new from here on
  // is reported below.
  bool failedBefore = s.out.error != 0;
  if (s.opt.screen) {
    s.out.finishLine();
    std::string dump = s.stdoutTerminal ? screenDumpColour(m) : screenDump(m);
    s.out.emit(dump.data(), dump.size(), !s.stdoutTerminal);  // the colours' escapes are dosvm's
  }
  // Flushed before the test, because an error may show only when the last buffered bytes are
  // written.
  s.out.flush();
  if (s.out.error && !failedBefore) {  // the screen, or the last of the output, could not be written
    std::fprintf(stderr, "dosvm: %s\n", outputErrorText(s.out.error).c_str());
    // The output error becomes the exit code only if the program ended normally; any other kind of
    // stop keeps its own code.
    if (m.stop == StopKind::None || m.stop == StopKind::Exit) code = kExitOutput;
  }
  return code;
}
