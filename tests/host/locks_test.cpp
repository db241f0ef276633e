// Directory locks: held against other openers until released, waited for when another holds
// them for no longer than the run's patience, never waited for by the run that holds them, and
// never held by a run that cannot write the directory.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "host/files.h"
#include "host/host_state.h"
#include "host/locks.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::exists;
using testing::ScratchDir;

std::string lockFile(const std::string& directory) {
  return directory + "/" + std::string(lockFileName);
}

// Whether another process could take the directory's lock now.
bool lockable(const std::string& directory) {
  const pid_t other = fork();
  if (other == 0) {
    const int fd = open(lockFile(directory).c_str(), O_RDWR);
    struct flock request {};
    request.l_type = F_WRLCK;
    _exit(fd < 0 || fcntl(fd, F_SETLK, &request) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(other, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
        const auto area = DirectoryLock::take(dir / "AREA");
        { const auto working = DirectoryLock::take("."); }
        std::_Exit(area && !lockable(dir / "Area") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  {
    const auto area = DirectoryLock::take(dir / "area");
    EXPECT_FALSE(lockable(dir / "Area"));
  }
  EXPECT_TRUE(lockable(dir / "Area"));
  EXPECT_FALSE(exists(lockFile(dir / "Area")));
}

// A child of the test that holds the directory's lock until it ends; `released` is written as
// it lets go.
pid_t holdInChild(const std::string& directory, int milliseconds, const std::string& released) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t holder = fork();
  if (holder == 0) {
    {
      const auto lock = DirectoryLock::take(directory);
      (void)::write(ready[1], "x", 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      testing::writeFile(released, "");
    }
    _exit(0);
  }
  char byte;
  (void)::read(ready[0], &byte, 1);
  close(ready[0]);
  close(ready[1]);
  return holder;
}

TEST(DirectoryLock, WaitsWhileAnotherRunHoldsTheDirectory) {
  ScratchDir dir;
  testing::makeDirectories(dir / "area");
  const pid_t other = holdInChild(dir / "area", 200, dir / "released");
  {
    const auto lock = DirectoryLock::take(dir / "area");
    EXPECT_TRUE(lock);
    EXPECT_TRUE(exists(dir / "released"));
  }
  waitpid(other, nullptr, 0);
}

TEST(DirectoryLock, GivesUpWhenAnotherHoldsItPastThePatience) {
  ScratchDir dir;
  testing::makeDirectories(dir / "area");
  const pid_t other = holdInChild(dir / "area", 30'000, dir / "released");
  const auto lock = DirectoryLock::take(dir / "area", 1);
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  ASSERT_FALSE(lock);
  EXPECT_EQ(lock.failure().error, EWOULDBLOCK);
}

// A lock file that a killed run left behind is no one's lock: it is taken at once, and goes.
TEST(DirectoryLock, ALockFileThatAKilledRunLeftIsTakenAndGoes) {
  ScratchDir dir;
  testing::writeFile(lockFile(dir / "area"), "");
  {
    const auto lock = DirectoryLock::take(dir / "area", 1);
    EXPECT_TRUE(lock);
    EXPECT_FALSE(lockable(dir / "area"));
  }
  EXPECT_FALSE(exists(lockFile(dir / "area")));
}

// A run of a user who cannot write the area (the test drops to nobody where it runs as root)
// uses it without holding it.
TEST(DirectoryLock, ARunThatCannotWriteTheDirectoryHoldsNothing) {
  ScratchDir dir;
  testing::makeDirectories(dir / "area");
  ASSERT_EQ(chmod((dir / "area").c_str(), 0555), 0);
  EXPECT_EXIT(
      {
        alarm(5);
        if (geteuid() == 0 && setuid(65534) != 0) std::_Exit(2);
        const auto lock = DirectoryLock::take(dir / "area");
        std::_Exit(lock && (*lock)->directory().handle() >= 0 && lockable(dir / "area") ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A user who cannot write the area may open and flock the directory, but cannot make, open or
// record-lock the lock file: the run takes the area all the same, and holds it.
TEST(DirectoryLock, NoOneWhoCannotWriteTheDirectoryHoldsItUp) {
  if (geteuid() != 0) GTEST_SKIP() << "needs another user";
  ScratchDir dir;
  testing::makeDirectories(dir / "area");
  ASSERT_EQ(chmod((dir / "area").c_str(), 0755), 0);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t other = fork();
  if (other == 0) {
    if (setuid(65534) != 0) _exit(2);
    const int fd = open((dir / "area").c_str(), O_RDONLY | O_DIRECTORY);
    flock(fd, LOCK_EX);
    (void)open(lockFile(dir / "area").c_str(), O_RDWR | O_CREAT, 0666);
    (void)::write(ready[1], "x", 1);
    std::this_thread::sleep_for(std::chrono::seconds(30));
    _exit(0);
  }
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  {
    const auto lock = DirectoryLock::take(dir / "area", 1);
    EXPECT_TRUE(lock);
    EXPECT_FALSE(lockable(dir / "area"));
    EXPECT_EXIT(
        {
          if (setuid(65534) != 0) std::_Exit(2);
          std::_Exit(open(lockFile(dir / "area").c_str(), O_RDONLY) < 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
}

// A preview waits for a run that holds the directory, and makes no lock file of its own.
TEST(DirectoryLock, APreviewWaitsForAHolderAndLeavesNothing) {
  ScratchDir dir;
  testing::makeDirectories(dir / "area");
  const pid_t holder = holdInChild(dir / "area", 200, dir / "released");
  EXPECT_EXIT(
      {
        alarm(5);
        previewWrites();
        const auto lock = DirectoryLock::take(dir / "area");
        std::_Exit(lock && exists(dir / "released") && !exists(lockFile(dir / "area")) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  waitpid(holder, nullptr, 0);
}

}  // namespace
}  // namespace kavren::host
