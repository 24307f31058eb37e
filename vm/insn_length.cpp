/*
 * Finds the length of x86 instructions in 32-bit code without decoding what they do. Prefixes are
 * skipped first, noting the operand-size and address-size overrides; then the opcode, through a
 * table or the two-byte helpers, tells whether a ModRM byte and an immediate follow. The results
 * are added up from there. Code cut short still gives a length of at least 1, which may run past
 * the bytes available, so a caller stepping through code must compare its position with the end.
 */
#include "insn_length.h"

namespace dosvm {

namespace {

// Per one-byte opcode: M = has ModRM; immediate: B byte, W word, Z word or
// dword by operand size, P far pointer, A address-size offset, E ENTER (iw ib).
enum : uint8_t { N = 0, M = 0x80, B = 1, W = 2, Z = 3, P = 4, A = 5, E = 6, G = 7 /* F6/F7 group */ };

// The low seven bits hold one immediate kind and the top bit adds ModRM, so M | Z at 0x69 means
// both.
constexpr uint8_t kOneByte[256] = {
    // 0x00
    M, M, M, M, B, Z, N, N, M, M, M, M, B, Z, N, N,
    M, M, M, M, B, Z, N, N, M, M, M, M, B, Z, N, N,
    M, M, M, M, B, Z, N, N, M, M, M, M, B, Z, N, N,
    M, M, M, M, B, Z, N, N, M, M, M, M, B, Z, N, N,
    // 0x40
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    N, N, M, M, N, N, N, N, Z, M | Z, B, M | B, N, N, N, N,
    B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B,
    // 0x80
    M | B, M | Z, M | B, M | B, M, M, M, M, M, M, M, M, M, M, M, M,
    N, N, N, N, N, N, N, N, N, N, P, N, N, N, N, N,
    A, A, A, A, N, N, N, N, B, Z, N, N, N, N, N, N,
    B, B, B, B, B, B, B, B, Z, Z, Z, Z, Z, Z, Z, Z,
    // 0xC0
    M | B, M | B, W, N, M, M, M | B, M | Z, E, N, W, N, N, B, N, N,
    M, M, M, M, B, B, N, N, M, M, M, M, M, M, M, M,
    B, B, B, B, B, B, B, B, Z, Z, P, B, N, N, N, N,
    N, N, N, N, N, N, M | G, M | G, N, N, N, N, N, N, M, M,
};

bool twoByteHasModrm(uint8_t op) {
  if (op >= 0x80 && op <= 0x8F) return false;  // Jcc rel32
  if (op >= 0xC8 && op <= 0xCF) return false;  // BSWAP
  switch (op) {
    case 0x05: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0B: case 0x0E:
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x37:
    case 0x77: case 0xA0: case 0xA1: case 0xA2: case 0xA8: case 0xA9: case 0xAA:
      return false;
    default:
      return true;
  }
}

// z is the operand-size immediate, 2 or 4 bytes, used here by the near Jcc forms.
uint32_t twoByteImmediate(uint8_t op, uint32_t z) {
  if (op >= 0x80 && op <= 0x8F) return z;
  switch (op) {
    case 0x70: case 0x71: case 0x72: case 0x73: case 0xA4: case 0xAC: case 0xBA:
    case 0xC2: case 0xC4: case 0xC5: case 0xC6: case 0x0F:
      return 1;
    default:
      return 0;
  }
}

// Bytes of ModRM, SIB and displacement at p.
uint32_t modrmLength(const uint8_t* p, uint32_t avail, bool addr16) {
  // With no byte to read, the ModRM byte itself is still counted.
  if (avail < 1) return 1;
  uint8_t modrm = p[0], mod = modrm >> 6, rm = modrm & 7;
  if (mod == 3) return 1;
  if (addr16) {
    if (mod == 0) return rm == 6 ? 3 : 1;
    return mod == 1 ? 2 : 3;
  }
  uint32_t len = 1;
  if (rm == 4) {
    len++;
    // SIB base 5 with mod 0 means a disp32 and no base: ModRM 04, SIB 85 gives 1 + 1 + 4 = 6.
    if (avail >= 2 && (p[1] & 7) == 5 && mod == 0) len += 4;
  } else if (mod == 0 && rm == 5) {
    len += 4;
  }
  if (mod == 1) len += 1;
  if (mod == 2) len += 4;
  return len;
}

}  // namespace

uint32_t instructionLength(const uint8_t* code, uint32_t avail) {
  uint32_t i = 0;
  bool op16 = false, addr16 = false;
  for (; i < avail && i < 14; i++) {
    uint8_t b = code[i];
    if (b == 0x66) op16 = true;
    else if (b == 0x67) addr16 = true;
    else if (b == 0xF0 || b == 0xF2 || b == 0xF3 || b == 0x26 || b == 0x2E || b == 0x36 || b == 0x3E ||
             b == 0x64 || b == 0x65) continue;
    else break;
  }
  // Nothing but prefixes, or no bytes: the answer is never 0, so countInstructions moves on.
  if (i >= avail) return avail ? avail : 1;
  uint32_t z = op16 ? 2 : 4;
  uint8_t op = code[i++];
  uint32_t len = i;
  if (op == 0x0F) {
    if (i >= avail) return avail;
    uint8_t op2 = code[i++];
    len = i;
    if (op2 == 0x38 || op2 == 0x3A) {  // three-byte maps
      len++;
      // The remaining count is clamped to 0, as the unsigned difference would wrap.
      len += modrmLength(code + len, avail > len ? avail - len : 0, addr16);
      if (op2 == 0x3A) len++;
      return len;
    }
    if (twoByteHasModrm(op2)) len += modrmLength(code + len, avail > len ? avail - len : 0, addr16);
    return len + twoByteImmediate(op2, z);
  }
  uint8_t info = kOneByte[op];
  if (info & M) {
    // In F6/F7 only reg 0 and 1 (TEST) carry an immediate: F7 C0 is 1 + 1 + 4 = 6 bytes, F7 D8
    // just 2.
    if ((info & 0x7F) == G && len < avail) {
      uint8_t reg = (code[len] >> 3) & 7;
      uint32_t imm = reg < 2 ? (op == 0xF6 ? 1 : z) : 0;
      return len + modrmLength(code + len, avail - len, addr16) + imm;
    }
    len += modrmLength(code + len, avail > len ? avail - len : 0, addr16);
  }
  switch (info & 0x7F) {
    case B: return len + 1;
    case W: return len + 2;
    case Z: return len + z;
    // An offset of operand size and a 16-bit selector: 9A takes 1 + 4 + 2 = 7 bytes.
    case P: return len + z + 2;
    case A: return len + (addr16 ? 2 : 4);
    case E: return len + 3;
    default: return len;
  }
}

uint32_t countInstructions(const uint8_t* code, uint32_t size) {
  uint32_t n = 0;
  // A last instruction cut off by the end counts as one.
  for (uint32_t at = 0; at < size; n++) at += instructionLength(code + at, size - at);
  return n;
}

}  // namespace dosvm
