#include "dwarf_writer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace stubit {

namespace {

// The DWARF numbers this writer uses.
enum : uint8_t {
  kTagArray = 0x01, kTagMember = 0x0d, kTagCompileUnit = 0x11, kTagStruct = 0x13, kTagSubrange = 0x21,
  kTagBaseType = 0x24, kTagSubprogram = 0x2e, kTagVariable = 0x34,
};
enum : uint8_t {
  kAtLocation = 0x02, kAtName = 0x03, kAtByteSize = 0x0b, kAtStmtList = 0x10, kAtLowPc = 0x11,
  kAtHighPc = 0x12, kAtLanguage = 0x13, kAtCompDir = 0x1b, kAtConstValue = 0x1c, kAtProducer = 0x25,
  kAtLowerBound = 0x22, kAtCount = 0x37, kAtMemberLocation = 0x38, kAtEncoding = 0x3e, kAtExternal = 0x3f,
  kAtFrameBase = 0x40, kAtMacroInfo = 0x43, kAtType = 0x49, kAtByteStride = 0x51,
};
enum : uint8_t {
  kFormAddr = 0x01, kFormData2 = 0x05, kFormData4 = 0x06, kFormString = 0x08, kFormData1 = 0x0b,
  kFormSdata = 0x0d, kFormRef4 = 0x13, kFormSecOffset = 0x17, kFormExprloc = 0x18, kFormFlagPresent = 0x19,
};
enum : uint8_t {
  kOpAddr = 0x03, kOpDeref = 0x06, kOpConst1u = 0x08, kOpDup = 0x12, kOpDrop = 0x13, kOpDiv = 0x1b,
  kOpMinus = 0x1c, kOpPlusUconst = 0x23, kOpSkip = 0x2f, kOpBra = 0x28, kOpLit0 = 0x30, kOpLit4 = 0x34,
  kOpLit16 = 0x40, kOpCallFrameCfa = 0x9c, kOpConst4u = 0x0c, kOpOver = 0x14, kOpLt = 0x2d, kOpGe = 0x2a,
  kOpOr = 0x21,
};
enum : uint8_t { kAteSigned = 0x05, kAteUnsigned = 0x07, kAteUnsignedChar = 0x08 };
constexpr uint16_t kLanguage = 0x0c;  // C99: gdb reads quoted names ('total$') and subscripts in its expressions
constexpr uint8_t kRegEsp = 4, kRegEip = 8;

// The abbreviations, one per kind of entry.
enum Abbrev : uint8_t {
  kAbCompileUnit = 1, kAbBaseType, kAbSub, kAbVariable, kAbConstant, kAbArray, kAbStridedArray,
  kAbSubrange, kAbStruct, kAbMember,
};

using Bytes = std::vector<unsigned char>;

void u8(Bytes& b, unsigned v) { b.push_back(uint8_t(v)); }
void u16(Bytes& b, unsigned v) { u8(b, v), u8(b, v >> 8); }
void u32(Bytes& b, uint32_t v) { u16(b, v & 0xFFFF), u16(b, v >> 16); }
void uleb(Bytes& b, uint64_t v) {
  do {
    uint8_t c = v & 0x7F;
    v >>= 7;
    u8(b, v ? c | 0x80 : c);
  } while (v);
}
void sleb(Bytes& b, int64_t v) {
  for (;;) {
    uint8_t c = v & 0x7F;
    v >>= 7;
    bool done = (v == 0 && !(c & 0x40)) || (v == -1 && (c & 0x40));
    u8(b, done ? c : c | 0x80);
    if (done) return;
  }
}
void str(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  u8(b, 0);
}
void patch32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}

Bytes abbreviations() {
  struct Entry {
    Abbrev code;
    uint8_t tag;
    bool children;
    std::vector<std::pair<uint8_t, uint8_t>> attributes;
  };
  const std::vector<Entry> table = {
      {kAbCompileUnit, kTagCompileUnit, true,
       {{kAtProducer, kFormString}, {kAtLanguage, kFormData2}, {kAtName, kFormString}, {kAtCompDir, kFormString},
        {kAtLowPc, kFormAddr}, {kAtHighPc, kFormData4}, {kAtStmtList, kFormSecOffset},
        {kAtMacroInfo, kFormSecOffset}}},
      {kAbBaseType, kTagBaseType, false, {{kAtName, kFormString}, {kAtEncoding, kFormData1}, {kAtByteSize, kFormData1}}},
      {kAbSub, kTagSubprogram, false,
       {{kAtName, kFormString}, {kAtLowPc, kFormAddr}, {kAtHighPc, kFormData4}, {kAtExternal, kFormFlagPresent},
        {kAtFrameBase, kFormExprloc}}},
      {kAbVariable, kTagVariable, false,
       {{kAtName, kFormString}, {kAtType, kFormRef4}, {kAtLocation, kFormExprloc}, {kAtExternal, kFormFlagPresent}}},
      {kAbConstant, kTagVariable, false, {{kAtName, kFormString}, {kAtType, kFormRef4}, {kAtConstValue, kFormSdata}}},
      {kAbArray, kTagArray, true, {{kAtType, kFormRef4}}},
      {kAbStridedArray, kTagArray, true, {{kAtType, kFormRef4}, {kAtByteStride, kFormExprloc}}},
      {kAbSubrange, kTagSubrange, false, {{kAtType, kFormRef4}, {kAtLowerBound, kFormData1}, {kAtCount, kFormExprloc}}},
      {kAbStruct, kTagStruct, true, {{kAtName, kFormString}, {kAtByteSize, kFormExprloc}}},
      {kAbMember, kTagMember, false,
       {{kAtName, kFormString}, {kAtType, kFormRef4}, {kAtMemberLocation, kFormData1}}},
  };
  Bytes b;
  for (const Entry& e : table) {
    uleb(b, e.code);
    uleb(b, e.tag);
    u8(b, e.children ? 1 : 0);
    for (auto [at, form] : e.attributes) uleb(b, at), uleb(b, form);
    u8(b, 0), u8(b, 0);
  }
  u8(b, 0);
  return b;
}

// A DWARF expression: built with the operations below, written with its length.
struct Expr {
  Bytes ops;
  Expr& op(uint8_t o) { return ops.push_back(o), *this; }
  Expr& addr(uint32_t a) { return op(kOpAddr), u32(ops, a), *this; }
  Expr& plus(unsigned n) { return op(kOpPlusUconst), uleb(ops, n), *this; }
  Expr& constant(unsigned n) { return op(kOpConst1u), u8(ops, n), *this; }
  // A branch over the `n` bytes of operations that follow it.
  Expr& branch(uint8_t o, int n) { return op(o), u16(ops, uint16_t(n)), *this; }
  Expr& then(const Expr& e) { return ops.insert(ops.end(), e.ops.begin(), e.ops.end()), *this; }
};

void exprloc(Bytes& b, const Expr& e) {
  uleb(b, e.ops.size());
  b.insert(b.end(), e.ops.begin(), e.ops.end());
}

// The number of elements of the block whose address lies in the cell at
// `cell` (0: none yet): the block's size (in its header, 16 bytes before the
// data) divided by the element size, which `size` leaves on the stack.
Expr elementCount(uint32_t cell, const Expr& size) {
  Expr allocated;
  allocated.op(kOpLit16).op(kOpMinus).op(kOpDeref).then(size).op(kOpDiv);
  Expr e;
  e.addr(cell).op(kOpDeref).op(kOpDup).branch(kOpBra, 5).op(kOpDrop).op(kOpLit0).branch(kOpSkip, int(allocated.ops.size()));
  return e.then(allocated);
}

// The length of the string whose address lies in the cell `cell` (0: empty).
Expr stringLength(uint32_t cell) {
  Expr e;
  return e.addr(cell).op(kOpDeref).op(kOpDup).branch(kOpBra, 3).branch(kOpSkip, 1).op(kOpDeref);
}

class InfoWriter {
 public:
  InfoWriter(const std::map<std::string, uint32_t>& at) : at_(at) {}

  Bytes b;
  std::string error;

  uint32_t address(const std::string& symbol) {
    auto it = at_.find(symbol);
    if (it != at_.end()) return it->second;
    if (error.empty()) error = "the debug file names the symbol " + symbol + ", which the program lacks";
    return 0;
  }

  uint32_t baseType(const char* name, uint8_t encoding, uint8_t size) {
    uint32_t offset = uint32_t(b.size());
    u8(b, kAbBaseType), str(b, name), u8(b, encoding), u8(b, size);
    return offset;
  }

  // An array of `element` with `count` elements; a stride when given.
  uint32_t arrayType(uint32_t element, const Expr& count, const Expr* stride) {
    uint32_t offset = uint32_t(b.size());
    u8(b, stride ? kAbStridedArray : kAbArray), u32(b, element);
    if (stride) exprloc(b, *stride);
    u8(b, kAbSubrange), u32(b, longType), u8(b, 0), exprloc(b, count);  // from element 0
    u8(b, 0);
    return offset;
  }

  void variable(const std::string& name, uint32_t type, const Expr& location) {
    u8(b, kAbVariable), str(b, name), u32(b, type), exprloc(b, location);  // external: no byte
  }

  void name(const NameRecord& n);

  uint32_t integerType = 0, longType = 0, byteType = 0, charType = 0;

 private:
  const std::map<std::string, uint32_t>& at_;
};

// The entry of one BASIC name: a constant by its value; a variable at its
// symbol; a numeric array at the address its cell holds, with as many
// elements as its block holds; a string as its characters (its address in
// its cell, 0 while it has none); a string array as elements of a length and
// as many characters as the element size holds.
void InfoWriter::name(const NameRecord& n) {
  const std::vector<std::string>& s = n.symbols;
  if (n.kind == "constant") {
    u8(b, kAbConstant), str(b, n.name), u32(b, longType), sleb(b, std::strtoll(s[0].c_str(), nullptr, 10));
    return;
  }
  if (n.type == "string" && s.size() >= 2) {
    uint32_t cell = address(s[0]), max = address(s[1]);
    Expr at;
    if (n.kind == "variable") {
      uint32_t text = arrayType(charType, stringLength(cell), nullptr);
      return variable(n.name, text, at.addr(cell).op(kOpDeref).plus(4));
    }
    // Each element: the length, then the characters, [max] bytes in all.
    Expr size, room, stride;
    size.addr(max).op(kOpDeref);
    room.addr(max).op(kOpDeref).op(kOpLit4).op(kOpMinus);
    stride.addr(max).op(kOpDeref);
    uint32_t text = arrayType(charType, room, nullptr);
    uint32_t element = uint32_t(b.size());
    u8(b, kAbStruct), str(b, "string"), exprloc(b, size);
    u8(b, kAbMember), str(b, "length"), u32(b, longType), u8(b, 0);
    u8(b, kAbMember), str(b, "text"), u32(b, text), u8(b, 4);
    u8(b, 0);
    uint32_t array = arrayType(element, elementCount(cell, size), &stride);
    return variable(n.name, array, at.addr(cell).op(kOpDeref));
  }
  uint32_t type = n.type == "integer" ? integerType : n.type == "byte" ? byteType : longType;
  Expr at;
  if (n.kind == "array") {
    uint32_t cell = address(s[0]);
    Expr size;
    size.constant(n.type == "integer" ? 2 : n.type == "byte" ? 1 : 4);
    uint32_t array = arrayType(type, elementCount(cell, size), nullptr);
    return variable(n.name, array, at.addr(cell).op(kOpDeref));
  }
  variable(n.name, type, at.addr(address(s[0])));
}

// The functions: the main program (main) from its start to the first SUB,
// each SUB to the next one, the last to the end of the compiled code.
struct Function {
  std::string name;
  uint32_t start;
};

}  // namespace

namespace {

std::string absoluteName(const std::string& file, const std::string& directory) {
  std::filesystem::path p(file);
  if (p.is_relative()) p = std::filesystem::path(directory) / p;
  return p.lexically_normal().string();
}

// The full path of each line record's file (the records of one file
// follow one another: a name is made once per run of them).
std::vector<std::string> lineFiles(const DebugRecords& r, const std::string& directory) {
  std::vector<std::string> out;
  for (const LineRecord& l : r.lines)
    out.push_back(!out.empty() && l.file == r.lines[out.size() - 1].file ? out.back()
                                                                           : absoluteName(l.file, directory));
  return out;
}

// The source files in the order of their first line (file 1 is the main
// program's), by their full paths.
std::vector<std::string> sourceFiles(const std::vector<std::string>& lineFiles, const std::string& directory) {
  std::vector<std::string> files;
  for (const std::string& f : lineFiles)
    if ((files.empty() || files.back() != f) && std::find(files.begin(), files.end(), f) == files.end())
      files.push_back(f);
  if (files.empty()) files.push_back(absoluteName("PROG.BAS", directory));
  return files;
}

// The line program: one sequence from the start of the compiled code to its
// end, a row at the first instruction of each line.
Bytes lineTable(const DebugRecords& r, InfoWriter& w, uint32_t codeEnd, const std::vector<std::string>& lineFiles,
                const std::vector<std::string>& files) {
  auto fileIndex = [&files](const std::string& f) {
    return unsigned(std::find(files.begin(), files.end(), f) - files.begin() + 1);
  };
  Bytes program;
  unsigned file = 1;
  int line = 1;
  for (size_t i = 0; i < r.lines.size(); i++) {
    const LineRecord& l = r.lines[i];
    unsigned f = i > 0 && lineFiles[i] == lineFiles[i - 1] ? file : fileIndex(lineFiles[i]);
    if (f != file) u8(program, 4), uleb(program, f), file = f;  // DW_LNS_set_file
    u8(program, 0), uleb(program, 5), u8(program, 2), u32(program, w.address(l.label));  // DW_LNE_set_address
    if (l.line != line) u8(program, 3), sleb(program, l.line - line), line = l.line;  // DW_LNS_advance_line
    u8(program, 1);                                                                  // DW_LNS_copy
  }
  u8(program, 0), uleb(program, 5), u8(program, 2), u32(program, codeEnd);
  u8(program, 0), uleb(program, 1), u8(program, 1);  // DW_LNE_end_sequence

  Bytes header;
  u8(header, 1), u8(header, 1), u8(header, 1);  // instruction length, operations, is_stmt
  u8(header, uint8_t(-5)), u8(header, 14), u8(header, 13);
  for (int n : {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}) u8(header, n);
  u8(header, 0);  // no include directories: the names are absolute
  for (const std::string& f : files) str(header, f), uleb(header, 0), uleb(header, 0), uleb(header, 0);
  u8(header, 0);

  Bytes b;
  u32(b, uint32_t(2 + 4 + header.size() + program.size()));
  u16(b, 4);
  u32(b, uint32_t(header.size()));
  b.insert(b.end(), header.begin(), header.end());
  b.insert(b.end(), program.begin(), program.end());
  return b;
}

// The frame rules: in every function the return address lies at the stack
// pointer as the function was entered, and the compiled code keeps that
// stack pointer between its statements (a SUB and a GOSUB routine are
// entered by CALL and left by RET). The main program is entered by a jump
// from the start-up code: what lies where its return address would be is no
// address of the program's code, and the rule then answers the start-up
// code (`entry` + 1, inside it), where gdb's backtrace ends.
// The library's routines after the compiled code have the same rule where
// gdb looks at them as a call enters them (their first instruction); its
// own analysis of them would stop at the program's EBP of 0, which it takes
// for the outermost frame.
// In the compiled code a few statements push a value for a moment (the
// debug file's stack records): from there on the return address lies
// further up, which the rules of the compiled code's FDE follow.
Bytes frameTable(uint32_t textStart, uint32_t start, uint32_t end, uint32_t textEnd, uint32_t entry,
                 const std::vector<std::pair<uint32_t, int>>& depths) {
  Expr back, outside;
  outside.op(kOpDrop).op(kOpConst4u).then(Expr{{uint8_t(entry + 1), uint8_t((entry + 1) >> 8),
                                                uint8_t((entry + 1) >> 16), uint8_t((entry + 1) >> 24)}});
  // [CFA - 4], when it lies in the program's code; else the start-up code's
  back.op(kOpLit4).op(kOpMinus).op(kOpDeref);
  back.op(kOpDup).op(kOpConst4u), u32(back.ops, textStart), back.op(kOpLt);
  back.op(kOpOver).op(kOpConst4u), u32(back.ops, textEnd), back.op(kOpGe);
  back.op(kOpOr).branch(kOpBra, 3).branch(kOpSkip, int(outside.ops.size())).then(outside);
  Bytes cie;
  u32(cie, 0xFFFFFFFF);  // a CIE
  u8(cie, 1);            // version
  u8(cie, 0);            // no augmentation
  uleb(cie, 1), sleb(cie, -4), u8(cie, kRegEip);
  u8(cie, 0x0c), uleb(cie, kRegEsp), uleb(cie, 4);  // DW_CFA_def_cfa esp+4
  u8(cie, 0x16), uleb(cie, kRegEip);                // DW_CFA_val_expression eip
  exprloc(cie, back);
  while ((cie.size() + 4) % 4) u8(cie, 0);          // DW_CFA_nop
  Bytes b;
  u32(b, uint32_t(cie.size()));
  b.insert(b.end(), cie.begin(), cie.end());
  for (auto [from, to] : {std::pair{start, end}, std::pair{end, textEnd}}) {
    if (to <= from) continue;
    Bytes fde;
    u32(fde, 0);  // its CIE
    u32(fde, from);
    u32(fde, to - from);
    uint32_t at = from;
    for (auto [address, depth] : depths) {
      if (from != start || address < at || address >= to) continue;
      u8(fde, 0x04), u32(fde, address - at);                // DW_CFA_advance_loc4
      u8(fde, 0x0e), uleb(fde, 4 + unsigned(depth));        // DW_CFA_def_cfa_offset
      at = address;
    }
    while ((fde.size() + 4) % 4) u8(fde, 0);  // DW_CFA_nop
    u32(b, uint32_t(fde.size()));
    b.insert(b.end(), fde.begin(), fde.end());
  }
  return b;
}

// An element of an array is name(i) in BASIC and name[i] in the debugger's
// expressions: a macro of the main file, before its first line, makes the
// one the other (its own name inside it is not expanded again). The other
// source files are told as included by the main file after it, so that the
// macros hold in them too. A name with $ or % is no macro name; it is
// reached as name$[i] or 'name%'[i].
Bytes subscriptMacros(const DebugRecords& r, size_t fileCount) {
  Bytes b;
  u8(b, 3), uleb(b, 0), uleb(b, 1);  // DW_MACINFO_start_file: line 0, file 1
  for (const NameRecord& n : r.names) {
    if (n.kind != "array" || n.name.find_first_of("$%") != std::string::npos) continue;
    u8(b, 1), uleb(b, 0), str(b, n.name + "(i) " + n.name + "[i]");  // DW_MACINFO_define
  }
  for (size_t f = 2; f <= fileCount; f++) u8(b, 3), uleb(b, 1), uleb(b, f), u8(b, 4);
  u8(b, 4);  // DW_MACINFO_end_file
  u8(b, 0);
  return b;
}

}  // namespace

std::string writeDwarf(const DebugRecords& r, const std::vector<exe::Symbol>& symbols, uint32_t textStart,
                       uint32_t textEnd, const std::string& directory, std::vector<DebugSection>& out) {
  std::map<std::string, uint32_t> at;
  for (const exe::Symbol& s : symbols) at.emplace(s.name, s.address);
  InfoWriter w(at);
  const uint32_t start = w.address("rt_ProgramStart"), end = w.address("BasLineEnd");
  if (!w.error.empty()) return "the program was not compiled for debugging (-g): " + w.error;

  // The start-up code before the compiled program is where gdb's backtrace
  // ends (the outermost function it shows, the program's entry; the linker
  // put the symbol main there, see stubit.cpp). The compiled main program is
  // the function main.
  const uint32_t entry = at.count("_start") ? at["_start"] : textStart;
  std::vector<Function> functions = {{"main", start}};
  for (const SubRecord& s : r.subs) functions.push_back({s.name, w.address(s.label)});
  std::stable_sort(functions.begin(), functions.end(),
                   [](const Function& a, const Function& b) { return a.start < b.start; });

  Bytes& b = w.b;
  u32(b, 0);  // the unit's length, set at the end
  u16(b, 4);
  u32(b, 0);  // its abbreviations
  u8(b, 4);
  const std::string mainFile = r.lines.empty() ? "PROG.BAS" : r.lines[0].file;
  u8(b, kAbCompileUnit), str(b, "orvik"), u16(b, kLanguage), str(b, absoluteName(mainFile, directory));
  str(b, directory), u32(b, start), u32(b, end - start), u32(b, 0), u32(b, 0);
  w.integerType = w.baseType("integer", kAteSigned, 2);
  w.longType = w.baseType("long", kAteSigned, 4);
  w.byteType = w.baseType("byte", kAteUnsigned, 1);
  w.charType = w.baseType("char", kAteUnsignedChar, 1);
  for (size_t i = 0; i < functions.size(); i++) {
    const Function& f = functions[i];
    uint32_t to = i + 1 < functions.size() ? functions[i + 1].start : end;
    u8(b, kAbSub), str(b, f.name), u32(b, f.start), u32(b, to - f.start);
    Expr cfa;
    exprloc(b, cfa.op(kOpCallFrameCfa));
  }
  for (const NameRecord& n : r.names) w.name(n);
  u8(b, 0);
  patch32(b, 0, uint32_t(b.size() - 4));
  if (!w.error.empty()) return w.error;

  out.clear();
  out.push_back({".debug_abbrev", abbreviations()});
  out.push_back({".debug_info", std::move(w.b)});
  const std::vector<std::string> perLine = lineFiles(r, directory), files = sourceFiles(perLine, directory);
  out.push_back({".debug_line", lineTable(r, w, end, perLine, files)});
  std::vector<std::pair<uint32_t, int>> depths;
  for (const auto& [label, depth] : r.stack) depths.push_back({w.address(label), depth});
  std::stable_sort(depths.begin(), depths.end());
  out.push_back({".debug_frame", frameTable(textStart, start, end, textEnd, entry, depths)});
  out.push_back({".debug_macinfo", subscriptMacros(r, files.size())});
  return w.error;
}

}  // namespace stubit
