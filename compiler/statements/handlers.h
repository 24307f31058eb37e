// The statement handlers that the dispatcher calls through its keyword
// table. Each reads its operands from g.SourceLine after the keyword and
// writes its lines through the emitter. A handler of a family receives the
// family's value(s) from the table (for example the width 5, 2 or 4).
#pragma once
#include <string>

// Declarations (DIM and its variants, REDIM, CONST, SETSTRING)
void CompileSetString(int, int);
void CompileDim(int, int);
void CompileRedim(int, int);
void CompileConst(int, int);

// Ports, memory and the system
void CompileOut(int width, int);
void CompilePoke(int width, int);
void CompileMemCopy(int width, int);
void CompileMemFill(int width, int);
void CompileSetVect(int, int);
void CompileRandomize(int, int);
void CompileWaitKey(int, int);

// Files
void CompileOpen(int, int);
void CompileClose(int, int);
void CompileGetPut(int direction, int extended);
void CompileFileCommand(int command, int);
void CompileShell(int, int);

// Loops
void CompileExit(int, int);
void CompileDo(int, int);
void CompileLoop(int, int);
void CompileFor(int, int);
void CompileNext(int, int);

// Conditions
void CompileIf(int, int);
void CompileElse(int, int);
// The END IF branch of END (false), and the END IF that the main pass owes a
// single-line IF at the end of its line (true).
void CompileEndIf(bool owedBySingleLineIf);
// At the end of the main pass: an IF, DO or FOR still open is error 99,
// reported with the line of its opening statement.
void CheckBlocksClosed();

// Jumps
void CompileEnd(int, int);
void CompileGoto(int, int);
void CompileGosub(int, int);

// Screen, graphics and text
void CompilePset(int, int);
void CompileScreen(int, int);
void CompileSetCol(int, int);
void CompileLine(int, int);
void CompileBox(int filled, int);
void CompileStraightLine(int vertical, int);
void CompileSetClip(int, int);
void CompileSetVoffs(int, int);
void CompileVGet(int, int);
void CompileVPut(int transparent, int);
void CompileSetTransColor(int, int);
void CompilePrint(int, int);
void CompileCls(int, int);
void CompileColor(int, int);
void CompileLocate(int, int);

// A statement that begins with no keyword: an assignment or a SUB call.
void CompileAssignment(std::string inner);
