// Directory locks on Windows: a second holder waits until the first lets go; the holder itself
// takes its own lock again at once.

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "host/locks.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::ScratchDir;

TEST(Win32DirectoryLock, ASecondHolderWaitsForTheFirstWhoMayTakeItAgain) {
  ScratchDir dir;
  auto first = std::make_unique<DirectoryLock>(dir.path());
  { DirectoryLock again(dir / "."); }
  std::atomic<bool> taken = false;
  std::thread second([&] {
    DirectoryLock lock(dir.path());
    taken = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(taken);
  first.reset();
  second.join();
  EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace kavren::host
