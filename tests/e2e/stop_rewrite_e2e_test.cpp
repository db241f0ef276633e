// A run stopped by a signal while it rewrites a list: the temporary list goes and the list
// stays as it was.

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::exists;
using testing::readFile;
using testing::writeFile;

class StopRewriteE2e : public ::testing::TestWithParam<std::string> {
 protected:
  testing::ScratchBoard board{{.executable = GetParam(), .board = "board", .start = "start"}};
};

// The first new entry goes in front of the Ctrl-Z, which keeps bytes behind it: the temporary
// list stays open while the second file's archiver sleeps.
TEST_P(StopRewriteE2e, AStopDuringASpliceLeavesTheListAsItWas) {
  board.writeAreaList("AREA\r\n");
  board.writeArchivers("ZIP [ -e ../../o ]&&touch ../../s&&sleep 30;touch ../../o;:\r\n");
  const std::string list = "OLD.ZIP      old\r\n\x1a" + std::string(200, 'x');
  writeFile(board.path("start/AREA/FILES.BBS"), list);
  writeFile(board.path("start/AREA/OLD.ZIP"), "");
  writeFile(board.path("start/AREA/A.ZIP"), "");
  writeFile(board.path("start/AREA/B.ZIP"), "");

  const int run = board.launch();
  for (int tries = 0; tries < 1000 && !exists(board.path("s")); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(exists(board.path("start/AREA/$KAVREN$.TMP")));
  ASSERT_EQ(kill(run, SIGTERM), 0);

  EXPECT_EQ(testing::finish(run), 143);
  EXPECT_FALSE(exists(board.path("start/AREA/$KAVREN$.TMP")));
  EXPECT_EQ(readFile(board.path("start/AREA/FILES.BBS")), list);
}

INSTANTIATE_TEST_SUITE_P(Builds, StopRewriteE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
