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

Block& OpenBlock(BlockKind kind) {
  Block b;
  b.kind = kind;
  b.line = ReportedLine();
  b.text = g.SourceLine;
  g.Blocks.push_back(std::move(b));
  return g.Blocks.back();
}

Block CloseBlock(BlockKind kind) {
  if (g.Blocks.empty())
    InternalError(std::string("a ") + KindName(kind) + " block is closed, but none is open");
  if (g.Blocks.back().kind != kind)
    InternalError(std::string("a ") + KindName(kind) + " block is closed, but the innermost is " +
                  KindName(g.Blocks.back().kind));
  Block b = std::move(g.Blocks.back());
  g.Blocks.pop_back();
  return b;
}

void RequireBlock(BlockKind kind) {
  if (g.Blocks.empty() || g.Blocks.back().kind != kind) ReportError(99);
}

const Block* InnermostOf(BlockKind kind) {
  for (auto it = g.Blocks.rbegin(); it != g.Blocks.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

void CheckBlocksClosed() {
  if (!g.Blocks.empty()) ReportErrorAt(99, g.Blocks.back().line, g.Blocks.back().text);
}
