// A run that waits more than a second for an area that another run holds says so, once.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/locks.h"
#include "support/lock_holder.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

// Holds the area's lock from the test itself, starts a run against it and releases the lock after
// the run has had to wait. The run's output goes to a file, which is read once the run has
// finished.
class LockWaitE2e : public ::testing::TestWithParam<std::string> {
 protected:
  testing::ScratchBoard board{{.executable = GetParam(), .timeLimit = 20}};
};

TEST_P(LockWaitE2e, WaitOfMoreThanASecondIsToldOnce) {
  board.listAreas({"area1"});
  board.writeArchivers("");
  board.writeSettings("");
  writeFile(board.area("area1") + "/NEW.TXT", "");
  testing::LockHolder other(board.area("area1"));  // as another run holds it
  // Without the lock the run would not wait, and the rest would prove nothing.
  ASSERT_TRUE(other.ok());

  const int run = board.launch({}, board.path("out"));
  // Leaves about half a second beyond the one-second limit for the run to start and report its
  // wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // Has to come before finish, since the run cannot end while the lock is held.
  other.release();
  EXPECT_EQ(testing::finish(run), 0);
  EXPECT_FALSE(testing::exists(board.area("area1") + "/" + std::string(host::lockFileName)));

  // Cuts the heading's prefix off to leave the directory as the screen shows it.
  const std::string waiting =
      "Waiting for another run to finish with " +
      board.shown("area1").substr(std::string("Processing directory ").size());
  // Comparing the whole output is what proves that the line appears once, between the heading and
  // the first file.
  EXPECT_EQ(
      readFile(board.path("out")),
      testing::banner() +
          testing::crlfLines({board.shown("area1"), waiting, "NEW.TXT      : No description found",
                              ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                               "deleted, 0 areas passed over, 0 errors")}));
}

INSTANTIATE_TEST_SUITE_P(Builds, LockWaitE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
