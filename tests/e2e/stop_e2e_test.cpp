// A run stopped by a signal while an archiver works: the archiver's processes end with it, its
// private directory goes, and the run says why it stopped. A private directory that a killed
// run left is removed by the next run, one of a run going on beside it kept.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/locks.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::exists;
using testing::readFile;
using testing::writeFile;

class StopE2e : public ::testing::TestWithParam<std::string> {
 protected:
  bool dos() const { return GetParam() == testing::kavrenDosExe(); }

  // The private directories in the start directory, where the archivers run.
  int privateDirectories() const {
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(board.start())) {
      if (entry.path().filename().string().starts_with(".kavren-")) ++found;
    }
    return found;
  }

  testing::ScratchBoard board{{.executable = GetParam(), .board = "board", .start = "start"}};
};

// The archiver notes its process group (its shell's id) and sleeps, once in the background.
// Whether the list was made is the list writer's matter.
TEST_P(StopE2e, ASignalEndsTheArchiverAndLeavesNothing) {
  const std::string noted = board.path("archiver");
  board.writeAreaList("AREA\r\n");
  // Written from the private directory in the start directory: a short line for kavren-dos.
  board.writeArchivers("ZIP echo $$ > ../../archiver; sleep 30 & sleep 30; :\r\n");
  writeFile(board.path("start/AREA/SLOW.ZIP"), "");
  const struct {
    int signal;
    int status;
    bool said;
  } cases[] = {{SIGTERM, 143, true}, {SIGHUP, 129, true}, {SIGINT, dos() ? 255 : 130, !dos()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal);
    std::filesystem::remove(noted);
    const std::string output = board.path("output");
    const int run = board.launch({}, output);
    for (int tries = 0; tries < 1000 && !readFile(noted).ends_with('\n'); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string group = readFile(noted);
    ASSERT_TRUE(group.ends_with('\n'));
    ASSERT_EQ(kill(run, c.signal), 0);

    EXPECT_EQ(testing::finish(run), c.status);
    const std::string line = "Stopped by signal " + std::to_string(c.signal);
    EXPECT_EQ(readFile(output).find(line) != std::string::npos, c.said) << readFile(output);
    EXPECT_EQ(privateDirectories(), 0);
    EXPECT_FALSE(exists(board.path("start/AREA/" + std::string(host::lockFileName))));
    EXPECT_NE(killpg(std::stoi(group), 0), 0) << "archiver left running";
  }
}

TEST_P(StopE2e, PrivateDirectoryOfAKilledRunGoesOneOfALiveRunStays) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  waitpid(ended, nullptr, 0);
  const std::string dead = board.path("start/.kavren-" + std::to_string(ended) + "-abcdef");
  const std::string live = board.path("start/.kavren-" + std::to_string(getpid()) + "-abcdef");
  writeFile(dead + "/sub/FILE_ID.DIZ", "left\r\n");
  writeFile(live + "/FILE_ID.DIZ", "in use\r\n");
  board.writeAreaList("AREA\r\n");
  board.writeArchivers("ZIP true #\r\n");
  writeFile(board.path("start/AREA/A.ZIP"), "");

  const testing::RunResult result = board.run();

  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(exists(dead));
  EXPECT_TRUE(exists(live + "/FILE_ID.DIZ"));
  EXPECT_EQ(readFile(board.path("start/AREA/FILES.BBS")),
            "A.ZIP        [00] No description found\r\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, StopE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
