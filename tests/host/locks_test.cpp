// Directory locks: held against other openers until released, waited for when another holds
// them, and never waited for by the run that holds them.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/host_state.h"
#include "host/locks.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::exists;
using testing::ScratchDir;

// Whether another open of the directory could take the lock now.
bool lockable(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

TEST(DirectoryLock, HeldUntilItEndsAndNotReleasedByALockOfTheSameDirectoryInside) {
  ScratchDir dir;
  testing::makeDirectories(dir / "Area");
  testing::HostState host;
  host.startIn(dir / "Area");
  // A lock of a directory the run holds returns at once instead of waiting for itself.
  EXPECT_EXIT(
      {
        alarm(5);
        const DirectoryLock area(dir / "AREA");
        { const DirectoryLock working("."); }
        std::_Exit(lockable(dir / "Area") ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
  {
    const DirectoryLock area(dir / "area");
    EXPECT_FALSE(lockable(dir / "Area"));
  }
  EXPECT_TRUE(lockable(dir / "Area"));
}

TEST(DirectoryLock, WaitsWhileAnotherRunHoldsTheDirectory) {
  ScratchDir dir;
  testing::makeDirectories(dir / "area");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t other = fork();
  if (other == 0) {
    const int fd = open((dir / "area").c_str(), O_RDONLY | O_DIRECTORY);
    flock(fd, LOCK_EX);
    (void)::write(ready[1], "x", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    testing::writeFile(dir / "released", "");
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  {
    const DirectoryLock lock(dir / "area");
    EXPECT_TRUE(exists(dir / "released"));
  }
  waitpid(other, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
}  // namespace kavren::host
