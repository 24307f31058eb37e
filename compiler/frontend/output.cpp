// The output pass: writes the one assembly file from the library texts, the
// compiled code (with GOTO, GOSUB and MEMADR placeholders resolved), the
// generated exit routine, the declarations and the size of the temporary
// string area.
#include <vector>

#include "data/objects.h"
#include "frontend/debug_info.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/line_map.h"
#include "frontend/passes.h"
#include "frontend/state.h"
#include "host/files.h"
#include "optimise/optimise.h"

namespace {
const char* const kLibraryTexts[] = {"code.inc",   "string.asm", "mouse.asm", "file.asm",
                                     "math.asm",   "text.asm",   "misc.asm",  "keyb.asm",
                                     "mem.asm",    "vga.asm",    "sprite.asm", "svga.asm",
                                     "dpmi.asm",   "endprg.inc", "data.inc"};

// The first text of the library that the folder lacks; nullptr when it holds them all.
const char* MissingText(const std::string& dir) {
  for (const char* name : kLibraryTexts)
    if (!host::FileExists(host::HostPath(dir + "/" + name))) return name;
  return nullptr;
}

// The folder of the library texts: include/ of the current directory when
// it holds all of them, else include/ beside the compiler. A folder of that
// name that lacks them (a project's own headers) does not hide the kit's.
std::string LibraryFolder() {
  std::string here = host::HostPath("include");
  std::string beside = host::ExecutableDir() + "/include";
  if (host::IsDirectory(here) && !MissingText(here)) return here;
  if (!MissingText(beside)) return beside;
  auto described = [](const std::string& dir) {
    std::string shown = dir[0] == '/' ? dir : host::CurrentDir() + "/" + dir;
    if (!host::IsDirectory(dir)) return shown + " (no such folder)";
    return shown + " (no " + MissingText(dir) + ")";
  };
  UserMistake("Cannot find the run-time library: neither " + described(here) + " nor " +
              described(beside) + " holds all its texts");
}

// The line with a GOTO, GOSUB or MEMADR placeholder made a jump, call or
// address of its label; false when the line holds no placeholder.
bool Resolve(std::string_view line, std::string& resolved) {
  std::string_view label;
  const char* instruction = PlaceholderOf(line, label);
  if (!instruction) return false;
  int n = LabelNumber(label);
  resolved = instruction + std::to_string(n < 0 ? 0 : n);
  return true;
}

// What a copied file is, for the line map.
enum class Source { Code, Data, Library };

// A line the output pass makes itself.
void Put(std::string_view line) {
  MapGeneratedLine();
  g.OutputWriter.Line(line);
}

void Copy(const std::string& hostPath, const std::string& shownName, Source source) {
  ShowProgress();
  std::string resolved;
  int n = 0;
  int text = source == Source::Library ? MapLibraryText(shownName) : 0;
  bool ok = host::ForEachLine(hostPath, [&](std::string_view line) {
    ++n;
    if (line.empty()) return;
    if (source == Source::Code) {
      // g.OutputLines counts the lines the map has placed: this one is the next.
      NoteOutputLine(n - 1, g.OutputLines + 1);
      MapSourceCodeLine(n);
    } else if (source == Source::Data) {
      MapSourceDataLine(n);
    } else {
      MapLibraryLine(text, n);
    }
    if (source == Source::Code && Resolve(line, resolved)) {
      g.OutputWriter.Line(resolved);
    } else {
      g.OutputWriter.Line(line);
    }
  });
  if (!ok) InternalError("cannot open " + shownName + ": " + host::ErrnoText());
}

// Under -O the compiled code is read whole, handed to the optimiser with the
// user's raw assembler lines marked, and written as it comes back. The
// optimiser changes lines in place, so each line it writes keeps the Code.txt
// line it came from for the line map and the line starts.
void CopyOptimised(const std::string& hostPath, const std::string& shownName) {
  ShowProgress();
  std::vector<std::string> lines;
  std::vector<uint8_t> raw;
  std::vector<int> origin;  // per entry of lines: its Code.txt line (from 0)
  size_t nextRaw = 0;
  int index = 0;
  std::string resolved;
  bool ok = host::ForEachLine(hostPath, [&](std::string_view line) {
    bool isRaw = nextRaw < g.RawCodeLines.size() && g.RawCodeLines[nextRaw] == index;
    if (isRaw) ++nextRaw;
    ++index;
    if (line.empty()) return;
    lines.emplace_back(Resolve(line, resolved) ? std::string_view(resolved) : line);
    raw.push_back(isRaw);
    origin.push_back(index - 1);
  });
  if (!ok) InternalError("cannot open " + shownName + ": " + host::ErrnoText());
  OptimiseCode(lines, raw);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    // g.OutputLines counts the lines the map has placed: this one is the next.
    NoteOptimisedOutputLine(origin[i], lines[i], g.OutputLines + 1);
    MapSourceCodeLine(origin[i] + 1);
    g.OutputWriter.Line(lines[i]);
  }
}

// Frees every array and string block the program allocated, then ends it.
void WriteCleanup() {
  auto freeAll = [](int count, const char* cell, const char* skip) {
    for (int i = 0; i < count; ++i) {
      std::string n = std::to_string(i);
      Put(std::string("CMP DWORD [") + cell + n + "], 0");
      Put(std::string("JE ") + skip + n);
      Put(std::string("mov ebx, ") + cell + n);
      Put("mov si, [ebx]");
      Put("mov di, [ebx+2]");
      Put("Call NEAR FreeBlock");
      Put(std::string(skip) + n + ":");
    }
  };
  freeAll(g.ArrayCount, "ArrayHandle", "SkipDA");
  freeAll(g.StringCount, "StringHandle", "SkipDS");
  Put("mov ax, 4C00h");
  Put("int 21h");
}
}  // namespace

void ComposeOutput() {
  std::string library = LibraryFolder();
  if (!g.OutputWriter.Open(host::HostPath(g.AsmFile)))
    UserMistake("Cannot create the assembly file " + g.AsmFile + ": " + host::ErrnoText());
  auto lib = [&library](const char* name) {
    Copy(host::HostPath(library + "/" + name), std::string("include\\") + name, Source::Library);
  };
  lib("code.inc");
  if (g.Optimise)
    CopyOptimised(WorkFile("code.txt"), "the work file Code.txt");
  else
    Copy(WorkFile("code.txt"), "the work file Code.txt", Source::Code);
  g.CodeEndAsm = g.OutputLines + 1;
  if (g.DebugInfo) Put(std::string(kCodeEndLabel) + ":");
  Put("; ---------------------------------------------------");
  Put("; *             Internal routines                   *");
  Put("; ---------------------------------------------------");
  for (const char* name : {"string.asm", "mouse.asm", "file.asm", "math.asm", "text.asm",
                           "misc.asm", "keyb.asm", "mem.asm", "vga.asm", "sprite.asm",
                           "svga.asm", "dpmi.asm", "endprg.inc"})
    lib(name);
  WriteCleanup();
  lib("data.inc");
  Copy(WorkFile("data.txt"), "the work file Data.txt", Source::Data);
  Put("TmpStringSize DD " + NumText(g.TmpStringSize));
  if (!g.OutputWriter.Close()) UserMistake("Cannot write the assembly file " + g.AsmFile + ": " + host::ErrnoText());
  WriteLineMap();
}
