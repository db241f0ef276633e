// Two runs started at once on the same board, sharing its working directory, must end as if
// one had run after the other: every area visited by both, no entry twice, none lost, no
// archive's description in another file's entry.

#include <string>

#include <gtest/gtest.h>

#include "e2e/busy_board.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::BusyBoard;

int areasVisited(const std::string& screen) {
  int visited = 0;
  for (auto at = screen.find("Processing directory "); at != std::string::npos;
       at = screen.find("Processing directory ", at + 1)) {
    ++visited;
  }
  return visited;
}

// With KILLMISSED both runs rewrite each list; without, both append to it.
class OverlapE2e : public ::testing::TestWithParam<std::string> {};

TEST_P(OverlapE2e, TwoRunsAtOnceLeaveTheListsOfOne) {
  const BusyBoard reference(GetParam());
  ASSERT_EQ(reference.run().status, 0);

  const BusyBoard board(GetParam());
  const int first = board.launch({}, board.path("first"));
  const int second = board.launch({}, board.path("second"));
  EXPECT_EQ(testing::finish(first), 0);
  EXPECT_EQ(testing::finish(second), 0);

  testing::expectSameAreas(board.areas(), reference.areas());
  EXPECT_EQ(areasVisited(testing::readFile(board.path("first"))), BusyBoard::areaCount);
  EXPECT_EQ(areasVisited(testing::readFile(board.path("second"))), BusyBoard::areaCount);
}

INSTANTIATE_TEST_SUITE_P(Settings, OverlapE2e,
                         ::testing::Values("KILLMISSED Yes\r\n", "KILLMISSED No\r\n"),
                         [](const auto& info) {
                           return info.index == 0 ? "Rewriting" : "Appending";
                         });

// Two boards whose runs share one working directory extract FILE_ID.DIZ there in turns.
TEST(SharedWorkingDirectoryE2e, RunsOfTwoBoardsKeepTheirOwnDescriptions) {
  const BusyBoard firstReference("", " of the first board");
  const BusyBoard secondReference("", " of the second board");
  ASSERT_EQ(firstReference.run().status, 0);
  ASSERT_EQ(secondReference.run().status, 0);

  const BusyBoard first("", " of the first board");
  const BusyBoard second("", " of the second board");
  const int firstRun = first.launch();
  const int secondRun = second.launch({.workingDirectory = first.start()});
  EXPECT_EQ(testing::finish(firstRun), 0);
  EXPECT_EQ(testing::finish(secondRun), 0);

  testing::expectSameAreas(first.areas(), firstReference.areas());
  testing::expectSameAreas(second.areas(), secondReference.areas());
}

}  // namespace
}  // namespace kavren
