// kavren-dos ends at Ctrl-C also while it waits for a directory that another run holds.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "host/locks.h"
#include "host/runtime.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

TEST(DosDirectoryLock, CtrlCEndsTheWait) {
  testing::ScratchDir dir;
  const int holder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_EXIT(
      {
        alarm(5);
        start("kavren-dos");
        std::thread([] {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          std::raise(SIGINT);
        }).detach();
        const auto lock = DirectoryLock::take(dir.path());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(255), "");
  close(holder);
}

}  // namespace
}  // namespace kavren::host
