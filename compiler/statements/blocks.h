// The open blocks of the main pass: one record per open IF, DO or FOR in
// g.OpenBlocks, innermost last. A block statement opens its record with
// OpenBlock and its closing statement takes it back with CloseBlock; every
// label, OR tail and loop text the block needs travels in the record.
#pragma once
#include "frontend/state.h"

// A new record of this kind, with the line and text of the statement being
// compiled, as the innermost block; the caller fills in the rest.
BlockRecord& OpenBlock(BlockKind kind);
// Takes the innermost record off the stack. A record of another kind (or
// none) means a handler closed what it did not open: an internal error.
BlockRecord CloseBlock(BlockKind kind);
// The innermost open block must be of this kind: a statement that belongs to
// a block (ELSE, END IF, LOOP, NEXT) outside it is error 99.
void RequireBlock(BlockKind kind);
// The innermost open block of this kind, wherever it stands; nullptr when
// none is open (EXIT DO, EXIT FOR).
const BlockRecord* InnermostOf(BlockKind kind);
