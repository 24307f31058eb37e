/*
 * Keeps g.OpenBlocks as a stack. Handlers call RequireBlock before CloseBlock, so a misplaced
 * closing statement in the source ends as error 99 and not as an internal error. CheckBlocksClosed
 * reports whatever remains at the end.
 */
#include "statements/blocks.h"

#include "frontend/diagnostics.h"
#include "frontend/reader.h"
#include "statements/handlers.h"

namespace {
const char* KindName(BlockKind kind) {
  switch (kind) {
    case BlockKind::kIf: return "IF";
    case BlockKind::kSingleLineIf: return "single-line IF";
    case BlockKind::kDo: return "DO";
    case BlockKind::kFor: return "FOR";
  }
  return "?";
}
}  // namespace

BlockRecord& OpenBlock(BlockKind kind) {
  BlockRecord b;
  b.kind = kind;
  b.line = ReportedLine();
  b.text = g.SourceLine;
  g.OpenBlocks.push_back(std::move(b));
  return g.OpenBlocks.back();
}

BlockRecord CloseBlock(BlockKind kind) {
  if (g.OpenBlocks.empty())
    InternalError(std::string("a ") + KindName(kind) + " block is closed, but none is open");
  if (g.OpenBlocks.back().kind != kind)
    InternalError(std::string("a ") + KindName(kind) + " block is closed, but the innermost is " +
                  KindName(g.OpenBlocks.back().kind));
  // Moved out before pop_back destroys the record, so CompileEndIf can still use its labels and OR
  // tail.
  BlockRecord b = std::move(g.OpenBlocks.back());
  g.OpenBlocks.pop_back();
  return b;
}

void RequireBlock(BlockKind kind) {
  if (g.OpenBlocks.empty() || g.OpenBlocks.back().kind != kind) ReportError(99);
}

const BlockRecord* InnermostOf(BlockKind kind) {
  // Searches from the innermost outwards: EXIT DO inside a FOR within a DO skips the FOR record.
  for (auto it = g.OpenBlocks.rbegin(); it != g.OpenBlocks.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

void CheckBlocksClosed() {
  // With several blocks open, only the innermost is reported.
  if (!g.OpenBlocks.empty()) ReportErrorAt(99, g.OpenBlocks.back().line, g.OpenBlocks.back().text);
}
