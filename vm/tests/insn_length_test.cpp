#include "insn_length.h"

#include <gtest/gtest.h>

#include <vector>

using dosvm::countInstructions;
using dosvm::instructionLength;

TEST(InstructionLength, CommonInstructions) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t length;
  } cases[] = {
      {{0x90}, 1},                                  // NOP
      {{0xB8, 1, 2, 3, 4}, 5},                      // MOV EAX, imm32
      {{0x66, 0xB8, 1, 2}, 4},                      // MOV AX, imm16
      {{0xA1, 0, 0, 0x40, 0}, 5},                   // MOV EAX, [moffs32]
      {{0x8B, 0x45, 0x08}, 3},                      // MOV EAX, [EBP+8]
      {{0x8B, 0x04, 0x24}, 3},                      // MOV EAX, [ESP]
      {{0x8B, 0x04, 0x25, 0, 0, 0, 0}, 7},          // MOV EAX, [disp32] by SIB
      {{0x8B, 0x84, 0x88, 0, 1, 0, 0}, 7},          // MOV EAX, [EAX+ECX*4+disp32]
      {{0xC7, 0x05, 0, 0, 0x40, 0, 1, 0, 0, 0}, 10},// MOV DWORD [disp32], imm32
      {{0x81, 0xC1, 1, 0, 0, 0}, 6},                // ADD ECX, imm32
      {{0x83, 0xC1, 1}, 3},                         // ADD ECX, imm8
      {{0xF6, 0xC1, 0x80}, 3},                      // TEST CL, imm8
      {{0xF7, 0xF1}, 2},                            // DIV ECX
      {{0xF7, 0xC1, 1, 0, 0, 0}, 6},                // TEST ECX, imm32
      {{0x0F, 0x84, 0, 0, 0, 0}, 6},                // JE rel32
      {{0x0F, 0xB6, 0x05, 0, 0, 0, 0}, 7},          // MOVZX EAX, BYTE [disp32]
      {{0x0F, 0xBA, 0xE0, 3}, 4},                   // BT EAX, 3
      {{0xE8, 0, 0, 0, 0}, 5},                      // CALL rel32
      {{0xCD, 0x21}, 2},                            // INT 21h
      {{0xC2, 4, 0}, 3},                            // RET 4
      {{0xEA, 0, 0, 0, 0, 8, 0}, 7},                // JMP FAR ptr16:32
      {{0xF3, 0xA4}, 2},                            // REP MOVSB
      {{0x67, 0x8B, 0x46, 0x02}, 4},                // MOV EAX, [BP+2] (16-bit address)
      {{0xD9, 0x45, 0xFC}, 3},                      // FLD DWORD [EBP-4]
  };
  for (const Case& c : cases)
    EXPECT_EQ(instructionLength(c.bytes.data(), uint32_t(c.bytes.size())), c.length) << "first byte " << int(c.bytes[0]);
}

TEST(InstructionLength, CountsABlock) {
  std::vector<uint8_t> block = {0xB9, 0, 0xE1, 0xF5, 0x05, 0x49, 0x75, 0xFD};  // MOV ECX; DEC ECX; JNZ
  EXPECT_EQ(countInstructions(block.data(), uint32_t(block.size())), 3u);
}
