// The output pass: writes the one assembly file from the library texts, the
// compiled code (with GOTO, GOSUB and MEMADR placeholders resolved), the
// generated exit routine, the declarations and the size of the temporary
// string area.
#include <vector>

#include "data/objects.h"
#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/passes.h"
#include "frontend/state.h"
#include "host/files.h"
#include "optimise/optimise.h"

namespace {
host::LineWriter out;

// The library texts lie in include/ of the current directory, or else in
// include/ beside the compiler.
std::string LibraryText(const std::string& name) {
  std::string here = host::HostPath("include");
  std::string dir = host::IsDirectory(here) ? here : host::ExecutableDir() + "/include";
  return host::HostPath(dir + "/" + name);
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

void Copy(const std::string& hostPath, const std::string& shownName, bool resolve) {
  ShowProgress();
  std::string resolved;
  bool ok = host::ForEachLine(hostPath, [&](std::string_view line) {
    if (line.empty()) return;
    if (resolve && Resolve(line, resolved)) {
      out.Line(resolved);
    } else {
      out.Line(line);
    }
  });
  if (!ok) InternalError("cannot open " + shownName + ": " + host::ErrnoText());
}

// Under -O the compiled code is read whole, handed to the optimiser with the
// user's raw assembler lines marked, and written as it comes back.
void CopyOptimised(const std::string& hostPath, const std::string& shownName) {
  ShowProgress();
  std::vector<std::string> lines;
  std::vector<uint8_t> raw;
  size_t nextRaw = 0;
  int32_t index = 0;
  std::string resolved;
  bool ok = host::ForEachLine(hostPath, [&](std::string_view line) {
    bool isRaw = nextRaw < g.RawCodeLines.size() && g.RawCodeLines[nextRaw] == index;
    if (isRaw) ++nextRaw;
    ++index;
    if (line.empty()) return;
    lines.emplace_back(Resolve(line, resolved) ? std::string_view(resolved) : line);
    raw.push_back(isRaw);
  });
  if (!ok) InternalError("cannot open " + shownName + ": " + host::ErrnoText());
  OptimiseCode(lines, raw);
  for (const std::string& line : lines)
    if (!line.empty()) out.Line(line);
}

// Frees every array and string block the program allocated, then ends it.
void WriteCleanup() {
  auto freeAll = [](int count, const char* cell, const char* skip) {
    for (int i = 0; i < count; ++i) {
      std::string n = std::to_string(i);
      out.Line(std::string("CMP DWORD [") + cell + n + "], 0");
      out.Line(std::string("JE ") + skip + n);
      out.Line(std::string("mov ebx, ") + cell + n);
      out.Line("mov si, [ebx]");
      out.Line("mov di, [ebx+2]");
      out.Line("Call NEAR FreeBlock");
      out.Line(std::string(skip) + n + ":");
    }
  };
  freeAll(g.ArrayCount, "ArrayHandle", "SkipDA");
  freeAll(g.StringCount, "StringHandle", "SkipDS");
  out.Line("mov ax, 4C00h");
  out.Line("int 21h");
}
}  // namespace

void ComposeOutput() {
  if (!out.Open(host::HostPath(g.AsmFile)))
    InternalError("cannot create the output file " + g.AsmFile + ": " + host::ErrnoText());
  auto lib = [](const char* name) { Copy(LibraryText(name), std::string("include\\") + name, false); };
  lib("code.inc");
  if (g.Optimise)
    CopyOptimised(WorkFile("code.txt"), "the work file Code.txt");
  else
    Copy(WorkFile("code.txt"), "the work file Code.txt", true);
  out.Line("; ---------------------------------------------------");
  out.Line("; *             Internal routines                   *");
  out.Line("; ---------------------------------------------------");
  for (const char* name : {"string.asm", "mouse.asm", "file.asm", "math.asm", "text.asm",
                           "misc.asm", "keyb.asm", "mem.asm", "vga.asm", "sprite.asm",
                           "svga.asm", "dpmi.asm", "endprg.inc"})
    lib(name);
  WriteCleanup();
  lib("data.inc");
  Copy(WorkFile("data.txt"), "the work file Data.txt", false);
  out.Line("TmpStringSize DD " + NumText(g.TmpStringSize));
  if (!out.Close()) InternalError("cannot write the output file " + g.AsmFile);
}
