// kavren-dos ends at Ctrl-C also while it waits for a directory that another run holds.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "host/locks.h"
#include "host/runtime.h"
#include "support/lock_holder.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

TEST(DosDirectoryLock, CtrlCEndsTheWait) {
  testing::ScratchDir dir;
  const testing::LockHolder other(dir.path());
  ASSERT_TRUE(other.ok());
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
}

}  // namespace
}  // namespace kavren::host
