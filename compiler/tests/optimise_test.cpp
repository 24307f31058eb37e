// The optimiser of -O on small pieces of compiled code: each case gives the
// lines in (a line starting with "!" is the user's raw assembler) and the
// exact lines out ("" for a line dropped), worked out from the rules in
// compiler/optimise/README.md.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimise/optimise.h"

namespace {
// One run of the optimiser. reader_test.cpp has another struct of this name with other members;
// the unnamed namespace keeps the two apart when both are linked into one program.
struct Case {
  // Free text with blanks and commas, since it serves only as the message of a failed comparison.
  const char* name;
  // The lists are compared position by position, so a removed line has to stand in out as an empty
  // string and cannot be left out. In the push/pop case thirteen lines go in and thirteen come
  // out, four of them empty.
  std::vector<std::string> in, out;
};

// Cases whose lines stay the same mark where a saving must not be made. SUB EAX, 2 on the constant
// 2 looks foldable, but JE reads the flags it sets and a MOV would set none. In the FOR case the
// start value 2 less 1 is stored as the constant 1, because the code at for0 adds 1 before
// anything else. One-operand IMUL overwrites EAX, so after i * i only EBX still holds i, and the
// next statement copies it from there instead of from memory.
const Case kCases[] = {
    {"a reload of the variable just stored is dropped, the store stays",
     {";x = i + 1", "MOV EAX, [LongVar0]", "ADD EAX, 1", "MOV [LongVar1], EAX", ";y = x",
      "MOV EAX, [LongVar1]", "MOV [LongVar2], EAX", ";END", "XOR AX, AX", "CALL NEAR EndProgram"},
     {";x = i + 1", "MOV EAX, [LongVar0]", "ADD EAX, 1", "MOV [LongVar1], EAX", ";y = x", "",
      "MOV [LongVar2], EAX", ";END", "XOR AX, AX", "CALL NEAR EndProgram"}},
    {"a label that is jumped to forgets every value",
     {";x = i", "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", "Label0:", ";y = x",
      "MOV EAX, [LongVar1]", "MOV [LongVar2], EAX", ";GOTO back", "JMP NEAR Label0"},
     {";x = i", "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", "Label0:", ";y = x",
      "MOV EAX, [LongVar1]", "MOV [LongVar2], EAX", ";GOTO back", "JMP NEAR Label0"}},
    {"raw assembler stays as written and ends what is known",
     {";x = i", "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", ";ASM", "!MOV EAX, [LongVar1]",
      "!add dword [LongVar1], 3", "; } End Asm", ";y = x", "MOV EAX, [LongVar1]",
      "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram"},
     {";x = i", "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", ";ASM", "MOV EAX, [LongVar1]",
      "add dword [LongVar1], 3", "; } End Asm", ";y = x", "MOV EAX, [LongVar1]",
      "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram"}},
    {"a register set before raw assembler is kept for it",
     {";x = 5", "MOV EAX,5", "MOV [LongVar0], EAX", ";ASM", "!MOV [LongVar1], EAX", "; } End Asm",
      ";END", "CALL NEAR EndProgram"},
     {";x = 5", "MOV EAX,5", "MOV DWORD [LongVar0], 5", ";ASM", "MOV [LongVar1], EAX",
      "; } End Asm", ";END", "CALL NEAR EndProgram"}},
    {"a store through an address and a call forget the variables",
     {";x = i", "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", ";POKED", "MOV EBX, 1000",
      "MOV [EBX], EAX", ";y = x", "MOV EAX, [LongVar1]", "MOV [spush], EAX", "CALL NEAR Print",
      "MOV EAX, [spush]", "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram"},
     {";x = i", "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", ";POKED", "MOV EBX, 1000",
      "MOV [EBX], EAX", ";y = x", "MOV EAX, [LongVar1]", "MOV [spush], EAX", "CALL NEAR Print",
      "MOV EAX, [spush]", "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram"}},
    {"a push/pop pair becomes a move and the comparison takes the constant",
     {";IF i < 3163 THEN", "MOV EAX, [LongVar0]", "PUSH EAX", "MOV EAX,3163", "POP EBX",
      "CMP EBX, EAX", "JNL NEAR iflabel0", ";x = 1", "MOV EAX,1", "MOV [LongVar1], EAX",
      "iflabel0:", ";END", "CALL NEAR EndProgram"},
     {";IF i < 3163 THEN", "MOV EAX, [LongVar0]", "", "", "", "CMP EAX, 3163",
      "JNL NEAR iflabel0", ";x = 1", "", "MOV DWORD [LongVar1], 1", "iflabel0:", ";END",
      "CALL NEAR EndProgram"}},
    {"the start of a FOR loop is folded, its counter reloaded once, its end compared in memory",
     {";FOR i = 2 TO 10", "MOV EAX,10", "MOV [fortmp0], EAX", "MOV EAX,2", "SUB EAX, 1",
      "MOV [LongVar0], EAX", "for0:", "MOV EAX, [LongVar0]", "ADD EAX, 1", "MOV [LongVar0], EAX",
      ";NEXT", "MOV EAX, [LongVar0]", "MOV EBX, [fortmp0]", "CMP EAX, EBX", "JNGE NEAR for0",
      "nextfor0:", ";END", "CALL NEAR EndProgram"},
     {";FOR i = 2 TO 10", "", "MOV DWORD [fortmp0], 10", "", "", "MOV DWORD [LongVar0], 1",
      "for0:", "MOV EAX, [LongVar0]", "ADD EAX, 1", "MOV [LongVar0], EAX", ";NEXT", "", "",
      "CMP EAX, [fortmp0]", "JNGE NEAR for0", "nextfor0:", ";END", "CALL NEAR EndProgram"}},
    {"a value read in a later statement keeps the register that holds it",
     {";j = i * i", "MOV EAX, [LongVar0]", "MOV EBX, [LongVar0]", "IMUL EBX", "MOV [LongVar1], EAX",
      ";k = i", "MOV EAX, [LongVar0]", "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram"},
     {";j = i * i", "MOV EAX, [LongVar0]", "MOV EBX, EAX", "IMUL EBX", "MOV [LongVar1], EAX",
      ";k = i", "MOV EAX, EBX", "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram"}},
    {"with a label's address taken, variables are read again in each statement",
     {";SETVECT 1Ch, @tick", "MOV EDX, Label0", "CALL NEAR SetVect", ";x = i",
      "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", ";y = x", "MOV EAX, [LongVar1]",
      "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram"},
     {";SETVECT 1Ch, @tick", "MOV EDX, Label0", "CALL NEAR SetVect", ";x = i",
      "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", ";y = x", "MOV EAX, [LongVar1]",
      "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram"}},
    {"a register read at a jump's label keeps the load before the jump",
     {";x = i", "MOV EBX, [LongVar0]", "MOV EAX, [LongVar1]", "CMP EAX, EBX", "JE NEAR iflabel0",
      ";y = 1", "MOV DWORD [LongVar2], 1", "iflabel0:", "MOV [LongVar3], EBX", ";END",
      "CALL NEAR EndProgram"},
     {";x = i", "MOV EBX, [LongVar0]", "MOV EAX, [LongVar1]", "CMP EAX, EBX", "JE NEAR iflabel0",
      ";y = 1", "MOV DWORD [LongVar2], 1", "iflabel0:", "MOV [LongVar3], EBX", ";END",
      "CALL NEAR EndProgram"}},
    {"a byte of known value is stored as a constant",
     {";a(j) = 1", "MOV AX,1", "PUSH EAX", "MOV EAX, [LongVar0]", "MOV EBX, [ArrayOffset0]",
      "ADD EBX, EAX", "POP EAX", "MOV [EBX], AL", ";END", "CALL NEAR EndProgram"},
     {";a(j) = 1", "", "", "MOV EAX, [LongVar0]", "MOV EBX, [ArrayOffset0]", "ADD EBX, EAX", "",
      "MOV BYTE [EBX], 1", ";END", "CALL NEAR EndProgram"}},
    {"a division stays a division",
     {";x = a / b", "MOV EAX, [LongVar0]", "MOV EBX, [LongVar2]", "CDQ", "IDIV EBX",
      "MOV [LongVar1], EAX", ";y = a / 5", "MOV EAX, [LongVar0]", "MOV EBX,5", "XOR EDX, EDX",
      "IDIV EBX", "MOV [LongVar1], EAX", ";END", "CALL NEAR EndProgram"},
     {";x = a / b", "MOV EAX, [LongVar0]", "MOV EBX, [LongVar2]", "CDQ", "IDIV EBX",
      "MOV [LongVar1], EAX", ";y = a / 5", "MOV EAX, [LongVar0]", "MOV EBX,5", "XOR EDX, EDX",
      "IDIV EBX", "MOV [LongVar1], EAX", ";END", "CALL NEAR EndProgram"}},
    {"a call keeps the register an earlier statement left it, in every round",
     {";x = 5", "MOV EBX,5", "MOV [LongVar1], EBX", ";SHOW 5", "MOV EBX,5", "CALL NEAR Show", ";END",
      "CALL NEAR EndProgram"},
     {";x = 5", "MOV EBX,5", "MOV DWORD [LongVar1], 5", ";SHOW 5", "", "CALL NEAR Show", ";END",
      "CALL NEAR EndProgram"}},
    {"a jump to the label that follows anyway goes, one past an instruction stays",
     {";END IF", "JMP NEAR iflabel3", "iflabel2:", ";  END IF", "iflabel3:", ";x = 1",
      "MOV DWORD [LongVar0], 1", "JMP NEAR iflabel5", "MOV DWORD [LongVar0], 2", "iflabel5:", ";END",
      "CALL NEAR EndProgram"},
     {";END IF", "", "iflabel2:", ";  END IF", "iflabel3:", ";x = 1", "MOV DWORD [LongVar0], 1",
      "JMP NEAR iflabel5", "MOV DWORD [LongVar0], 2", "iflabel5:", ";END", "CALL NEAR EndProgram"}},
    {"with an interrupt return in the user's assembler, variables are read again in each statement",
     {";x = i", "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", ";y = x", "MOV EAX, [LongVar1]",
      "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram", "tick:", "!iretd"},
     {";x = i", "MOV EAX, [LongVar0]", "MOV [LongVar1], EAX", ";y = x", "MOV EAX, [LongVar1]",
      "MOV [LongVar2], EAX", ";END", "CALL NEAR EndProgram", "tick:", "iretd"}},
    {"flags a branch reads are not folded away",
     {";IF", "MOV EAX,2", "SUB EAX, 2", "JE NEAR iflabel0", ";x = 1", "MOV DWORD [LongVar0], 1",
      "iflabel0:", ";END", "CALL NEAR EndProgram"},
     {";IF", "MOV EAX,2", "SUB EAX, 2", "JE NEAR iflabel0", ";x = 1", "MOV DWORD [LongVar0], 1",
      "iflabel0:", ";END", "CALL NEAR EndProgram"}},
};

// Splits each case into the two parallel lists OptimiseCode takes, the text and a raw flag for
// each line, and holds the changed text against out. The lists are built anew for each case
// because the optimiser rewrites the text in place, while the table is const.
TEST(Optimiser, CasesGiveTheirExactLines) {
  for (const Case& c : kCases) {
    std::vector<std::string> lines;
    // Runs in step with lines: the entry at an index is 1 for the user's assembler and 0 for a
    // compiled line, so both lists must grow together.
    std::vector<uint8_t> raw;
    for (const std::string& l : c.in) {
      bool isRaw = !l.empty() && l[0] == '!';
      // The mark is cut off before the optimiser sees the line, so "!MOV EAX, [LongVar1]" arrives
      // with the same text as a compiled load. In the raw assembler case EAX already holds that
      // value, and only the flag tells the optimiser to keep the line.
      lines.push_back(isRaw ? l.substr(1) : l);
      raw.push_back(isRaw);
    }
    // The whole case goes in at once because a rule may depend on lines further down: the raw
    // iretd after the last call makes y = x load LongVar1 again, a load that the first case drops.
    OptimiseCode(lines, raw);
    // EXPECT lets the loop go on after a failing case, and the name tells which one it was, as all
    // share this test. The match is exact down to blanks: "MOV EAX,5" and "MOV EAX, 5" are
    // different lines.
    EXPECT_EQ(lines, c.out) << c.name;
  }
}
}  // namespace
