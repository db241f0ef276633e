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
  testing::ScratchDir referenceDir;
  const BusyBoard reference(referenceDir.path(), GetParam());
  ASSERT_EQ(testing::run(testing::kavrenExe(), reference.options()).status, 0);

  testing::ScratchDir dir;
  const BusyBoard board(dir.path(), GetParam());
  const int first = testing::launch(testing::kavrenExe(), board.options(), dir / "first");
  const int second = testing::launch(testing::kavrenExe(), board.options(), dir / "second");
  EXPECT_EQ(testing::finish(first), 0);
  EXPECT_EQ(testing::finish(second), 0);

  testing::expectSameAreas(board.areas(), reference.areas());
  EXPECT_EQ(areasVisited(testing::readFile(dir / "first")), BusyBoard::areaCount);
  EXPECT_EQ(areasVisited(testing::readFile(dir / "second")), BusyBoard::areaCount);
}

INSTANTIATE_TEST_SUITE_P(Settings, OverlapE2e,
                         ::testing::Values("KILLMISSED Yes\r\n", "KILLMISSED No\r\n"),
                         [](const auto& info) {
                           return info.index == 0 ? "Rewriting" : "Appending";
                         });

// Two boards whose runs share one working directory extract FILE_ID.DIZ there in turns.
TEST(SharedWorkingDirectoryE2e, RunsOfTwoBoardsKeepTheirOwnDescriptions) {
  testing::ScratchDir referenceDir;
  const BusyBoard firstReference(referenceDir / "first", "", " of the first board");
  const BusyBoard secondReference(referenceDir / "second", "", " of the second board");
  ASSERT_EQ(testing::run(testing::kavrenExe(), firstReference.options()).status, 0);
  ASSERT_EQ(testing::run(testing::kavrenExe(), secondReference.options()).status, 0);

  testing::ScratchDir dir;
  const BusyBoard first(dir / "first", "", " of the first board");
  const BusyBoard second(dir / "second", "", " of the second board");
  testing::RunOptions sharing = second.options();
  sharing.workingDirectory = first.options().workingDirectory;
  const int firstRun = testing::launch(testing::kavrenExe(), first.options());
  const int secondRun = testing::launch(testing::kavrenExe(), sharing);
  EXPECT_EQ(testing::finish(firstRun), 0);
  EXPECT_EQ(testing::finish(secondRun), 0);

  testing::expectSameAreas(first.areas(), firstReference.areas());
  testing::expectSameAreas(second.areas(), secondReference.areas());
}

}  // namespace
}  // namespace kavren
