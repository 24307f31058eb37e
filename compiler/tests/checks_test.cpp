// The compiler's checks of its own bookkeeping: a block closed as another
// kind than it was opened, and a statement that leaves the run-time stack
// unbalanced, end the run as an internal error (status 2), never as a
// source error or silently.
#include <gtest/gtest.h>

#include "frontend/diagnostics.h"
#include "frontend/emit.h"
#include "frontend/state.h"
#include "statements/blocks.h"

namespace {
int StatusOf(void (*action)()) {
  try {
    action();
  } catch (const CompileStop& stop) {
    return stop.status;
  }
  return 0;
}

struct BlockCase {
  const char* name;
  std::vector<BlockKind> opened;  // outermost first
  BlockKind closed;
  int status;                     // 0: closed; 2: internal error
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class BlockClose : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockClose, KindMustMatchTheInnermost) {
  const BlockCase& c = GetParam();
  ResetState();
  for (size_t i = 0; i < c.opened.size(); ++i) OpenBlock(c.opened[i]).label = static_cast<int>(i) + 10;
  int status = 0;
  BlockRecord closed{};
  try {
    closed = CloseBlock(c.closed);
  } catch (const CompileStop& stop) {
    status = stop.status;
  }
  EXPECT_EQ(c.status, status);
  if (c.status == 0) {
    // the innermost record comes back with what was stored in it, and the
    // one outside it is innermost again
    EXPECT_EQ(static_cast<int>(c.opened.size()) + 9, closed.label);
    EXPECT_EQ(c.opened.size() - 1, g.OpenBlocks.size());
  } else {
    EXPECT_EQ(c.opened.size(), g.OpenBlocks.size());  // nothing was taken off
  }
}

const BlockCase kBlockCases[] = {
    {"if_closes_if", {BlockKind::kDo, BlockKind::kIf}, BlockKind::kIf, 0},
    {"next_closes_for_inside_do", {BlockKind::kDo, BlockKind::kFor}, BlockKind::kFor, 0},
    {"loop_over_open_for", {BlockKind::kDo, BlockKind::kFor}, BlockKind::kDo, 2},
    {"block_end_if_over_single_line_if", {BlockKind::kSingleLineIf}, BlockKind::kIf, 2},
    {"owed_end_if_over_block_if", {BlockKind::kIf}, BlockKind::kSingleLineIf, 2},
    {"close_with_none_open", {}, BlockKind::kFor, 2},
};

INSTANTIATE_TEST_SUITE_P(Kinds, BlockClose, ::testing::ValuesIn(kBlockCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

TEST(BlockRecords, NestedRecordsKeepTheirOwnFields) {
  ResetState();
  BlockRecord& outer = OpenBlock(BlockKind::kFor);
  outer.forVariable = "i";
  outer.forStep = "2";
  BlockRecord& inner = OpenBlock(BlockKind::kFor);
  inner.forVariable = "j";
  EXPECT_EQ("j", CloseBlock(BlockKind::kFor).forVariable);
  BlockRecord back = CloseBlock(BlockKind::kFor);
  EXPECT_EQ("i", back.forVariable);
  EXPECT_EQ("2", back.forStep);
  EXPECT_EQ(2, StatusOf([] { CloseBlock(BlockKind::kFor); }));
}

// The run-time stack of one statement: a sequence of pushes ('+') and pops
// ('-'), then the check at the end of the statement.
struct StackCase {
  const char* name;
  const char* steps;
  int status;  // 0: balanced; 2: internal error
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class StackDepth : public ::testing::TestWithParam<StackCase> {};

TEST_P(StackDepth, EveryPushIsPoppedWithinTheStatement) {
  const StackCase& c = GetParam();
  ResetState();
  int status = 0;
  try {
    for (const char* s = c.steps; *s; ++s) {
      if (*s == '+') EmitPush("EAX");
      if (*s == '-') EmitPop("EBX");
    }
    CheckStackBalanced();
  } catch (const CompileStop& stop) {
    status = stop.status;
  }
  EXPECT_EQ(c.status, status);
}

const StackCase kStackCases[] = {
    {"nothing_pushed", "", 0},
    {"nested_pairs", "++-+--", 0},
    {"one_value_left", "++-", 2},
    {"pop_before_push", "-+", 2},
    {"pop_past_empty_in_the_middle", "+--+", 2},
};

INSTANTIATE_TEST_SUITE_P(Statements, StackDepth, ::testing::ValuesIn(kStackCases),
                         [](const ::testing::TestParamInfo<StackCase>& info) { return info.param.name; });

}  // namespace
