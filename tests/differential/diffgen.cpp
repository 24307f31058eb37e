// Writes a random valid Orvik program for the differential test of -O: the
// same seed gives the same program. Loops, arrays, strings, a SUB, a GOSUB
// routine, integer arithmetic at the limits of a long, and a variable
// changed by raw assembler and through its address.
//
//   diffgen SEED > prog.bas
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Seeded once in main and advanced by each Next call, so adding, dropping or reordering a draw
// changes everything generated after it for a given seed.
uint64_t state;
// A linear congruential step modulo 2^64. The result comes from bit 33 upwards because the low
// bits of such a generator repeat with short periods. n must not be 0.
unsigned Next(unsigned n) {  // 0 .. n-1
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<unsigned>((state >> 33) % n);
}

const char* const kVars[] = {"a", "b", "c", "d", "total"};
// Expr's callers reach this table through Term, which draws with Next(12), as main does; that
// literal must follow the number of entries here, as Next(5) must for kVars.
const char* const kConstants[] = {"0", "1", "2", "3", "7", "255", "1000", "32767", "65535",
                                  "2147483647", "1073741824", "123456789"};
std::string out;
int loopDepth = 0;

std::string Var() { return kVars[Next(5)]; }
// Array indexes run 0 to 15, matching DIM arr(15). Two of the four draws give a variable.
std::string Term() {
  switch (Next(4)) {
    case 0: return kConstants[Next(12)];
    case 1: return "arr(" + std::to_string(Next(16)) + ")";
    default: return Var();
  }
}
// Depth 0 allows up to three operators, any other depth at most one. Shift counts stay within 0 to
// 30, and divisors are literals from 1 to 9, so no division by zero arises here.
std::string Expr(int depth = 0) {
  std::string e = Term();
  int n = Next(depth ? 2 : 4);
  for (int i = 0; i < n; ++i) {
    static const char* const kOps[] = {"+", "-", "*", "AND", "OR", "XOR", "SHL", "SHR"};
    unsigned op = Next(10);
    if (op < 8) {
      std::string rhs = (op == 6 || op == 7) ? std::to_string(Next(31)) : Term();
      e += std::string(" ") + kOps[op] + " " + rhs;
    } else {
      e += std::string(op == 8 ? " MOD " : " / ") + std::to_string(1 + Next(9));
    }
  }
  return e;
}
std::string Cond() {
  static const char* const kCmp[] = {"=", "=>", "=<", ">", "<"};
  return Var() + " " + kCmp[Next(5)] + " " + Term();
}
void Line(const std::string& s) { out += s + "\n"; }

void Statements(int count, int depth);
// Beyond depth 2 only the first six cases, which hold no nested statements, can be drawn; this
// ends the recursion with Statements.
void Statement(int depth) {
  switch (Next(depth > 2 ? 6 : 15)) {
    case 0: case 1: Line(Var() + " = " + Expr()); break;
    case 2: Line(Var() + " =+ " + Term()); break;
    case 3: Line("ix = " + Var() + " + " + Term() + " AND 15"); Line("arr(ix) = " + Expr()); break;
    // The masks keep ix within by(15) and the stored value within a byte.
    case 4: Line("ix = " + Var() + " AND 15"); Line("by(ix) = " + Var() + " AND 255");
            Line(Var() + " = by(ix) + " + Term()); break;
    case 5: Line("PRINT STR$(" + Var() + ")"); break;
    case 6:
      Line("IF " + Cond() + " THEN");
      Statements(1 + Next(3), depth + 1);
      if (Next(2)) { Line("ELSE"); Statements(1 + Next(2), depth + 1); }
      Line("END IF");
      break;
    case 7:
      // The outer loop counts with i and the inner with j; with both in use, nothing is emitted.
      // Neither is in kVars, so no generated assignment disturbs a running loop.
      if (loopDepth < 2) {
        std::string v = loopDepth ? "j" : "i";
        ++loopDepth;
        Line("FOR " + v + " = " + std::to_string(Next(5)) + " TO " + std::to_string(Next(9)));
        Statements(1 + Next(3), depth + 1);
        Line("NEXT");
        --loopDepth;
      }
      break;
    case 8:
      // The counter is named after the depth, so a DO at depth 0 uses n0 and one nested in it uses
      // n1 or n2, and neither resets the other.
      Line("n" + std::to_string(depth) + " = 0");
      Line("DO WHILE n" + std::to_string(depth) + " < " + std::to_string(1 + Next(6)));
      Statements(1 + Next(2), depth + 1);
      Line("n" + std::to_string(depth) + " =+ 1");
      Line("LOOP");
      break;
    case 9: Line("GOSUB mix"); break;
    case 10: Line("bump " + Term()); break;
    // b changed behind the compiler's back: by a raw line, by address, and
    // read back by address
    case 11: Line("b = " + Expr(1)); Line(".add dword [LongVar1], 3"); Line("a = b + " + Term()); break;
    case 12: Line("c = " + Term()); Line("POKED VARPTR(b), c + 5"); Line("d = b XOR c"); break;
    case 13: Line("b = " + Expr(1)); Line("c = PEEKD(VARPTR(b)) + b"); break;
    // division and remainder of negative numbers and of the lowest long
    case 14: {
      std::string k = std::to_string(2 + Next(12));
      Line(Var() + " = 0 - " + Term() + (Next(2) ? " MOD " : " / ") + k);
      Line(Var() + " = 0 - 2147483647 - 1" + (Next(2) ? " MOD " : " / ") + k);
      break;
    }
  }
}
void Statements(int count, int depth) {
  for (int i = 0; i < count; ++i) Statement(depth);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: diffgen SEED\n");
    return 2;
  }
  // The multiplier spreads neighbouring seeds apart: 0 gives state 1, and 1 gives 2654435762. Text
  // that is not a number counts as 0.
  state = std::strtoull(argv[1], nullptr, 10) * 2654435761u + 1;
  Line("DIM arr(15) AS LONG");
  Line("DIM by(15) AS BYTE");
  for (const char* v : kVars) Line(std::string(v) + " = " + kConstants[Next(12)]);
  // Calls the SUB at least once, whatever the random statements choose.
  Line("bump 1");
  Statements(12 + Next(10), 0);
  // Printing the final values exposes differences that no earlier PRINT showed.
  for (const char* v : kVars) Line(std::string("PRINT \"") + v + "=\" + STR$(" + v + ")");
  Line("s$ = STR$(a) + \",\" + STR$(arr(3))");
  Line("PRINT s$");
  // Keeps the main flow from running on into mix, which is meant to be entered by GOSUB.
  Line("END");
  Line("mix:");
  Line("d = d XOR a");
  Line("arr(5) = arr(5) + 1");
  Line("RETURN");
  Line("SUB bump(v)");
  Line("total = total + v");
  Line("c = c XOR v");
  Line("END SUB");
  std::fputs(out.c_str(), stdout);
  return 0;
}
