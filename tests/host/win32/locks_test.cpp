// Directory locks on Windows: a second holder waits until the first lets go, or gives up after
// its patience; the holder itself takes its own lock again at once.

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
  auto first = DirectoryLock::take(dir.path());
  ASSERT_TRUE(first);
  EXPECT_TRUE(DirectoryLock::take(dir / "."));
  bool gaveUp = false;
  std::thread([&] { gaveUp = !DirectoryLock::take(dir.path(), 1); }).join();
  EXPECT_TRUE(gaveUp);
  std::atomic<bool> taken = false;
  std::thread second([&] { taken = static_cast<bool>(DirectoryLock::take(dir.path())); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(taken);
  first->reset();
  second.join();
  EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace kavren::host
