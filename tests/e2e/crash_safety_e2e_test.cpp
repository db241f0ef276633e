// Kills KILLMISSED runs over a board of many areas at random moments: every list must be its
// old bytes, or its rewritten bytes followed by whole entries in the order of an uninterrupted
// run, and a complete run afterwards must leave what the uninterrupted run left.
// KAVREN_KILL_TRIALS sets the number of kills (a handful by default), KAVREN_KILL_SEED the seed
// of their moments (a fixed one by default, a new one each run with KAVREN_KILL_SEED=random).

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/busy_board.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::BusyBoard;

unsigned long fromEnvironment(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::stoul(value) : otherwise;
}

// The rewritten list with the first whole entries of the finished one.
bool rewrittenWithWholeEntries(const std::string& list, const std::string& finished) {
  if (!list.starts_with(BusyBoard::rewrittenList()) || !finished.starts_with(list)) return false;
  // An entry begins with its file's name; its further lines begin with blanks.
  return list.size() == finished.size() || finished[list.size()] != ' ';
}

// What a kill left in one list.
enum class ListState { old, between, finished, broken };

ListState stateOf(const std::string& list, const std::string& finished) {
  if (list == BusyBoard::oldList()) return ListState::old;
  if (list == finished) return ListState::finished;
  return rewrittenWithWholeEntries(list, finished) ? ListState::between : ListState::broken;
}

TEST(CrashSafetyE2e, KilledRunsLeaveWholeListsAndTheNextRunCompletesThem) {
  const BusyBoard reference;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(reference.run().status, 0);
  const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  const auto finishedAreas = reference.areas();
  ASSERT_TRUE(finishedAreas[0].at("FILES.BBS").starts_with(BusyBoard::rewrittenList()));

  const unsigned long trials = fromEnvironment("KAVREN_KILL_TRIALS", 5);
  const char* seedSetting = std::getenv("KAVREN_KILL_SEED");
  const unsigned long seed = seedSetting != nullptr && std::string(seedSetting) == "random"
                                 ? std::random_device{}()
                                 : fromEnvironment("KAVREN_KILL_SEED", 1);
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<long> delay(0, runTime.count());
  unsigned long untouched = 0;
  unsigned long caughtInAnArea = 0;
  unsigned long completed = 0;

  for (unsigned long trial = 0; trial < trials; ++trial) {
    const long microseconds = delay(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", trial " + std::to_string(trial) +
                 ", kill after " + std::to_string(microseconds) + " us");
    const BusyBoard board;
    const int process = board.launch();
    ASSERT_GT(process, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    kill(-process, SIGKILL);
    testing::finish(process);

    int oldLists = 0;
    int finishedLists = 0;
    for (int area = 0; area < BusyBoard::areaCount; ++area) {
      const std::string finished = finishedAreas[area].at("FILES.BBS");
      const ListState state = stateOf(testing::readFile(board.list(area)), finished);
      ASSERT_NE(state, ListState::broken) << "area " << area << ":\n"
                                          << testing::readFile(board.list(area));
      oldLists += state == ListState::old;
      finishedLists += state == ListState::finished;
    }
    untouched += oldLists == BusyBoard::areaCount;
    completed += finishedLists == BusyBoard::areaCount;
    caughtInAnArea += oldLists + finishedLists < BusyBoard::areaCount;

    ASSERT_EQ(board.run().status, 0);
    testing::expectSameAreas(board.areas(), finishedAreas);
    ASSERT_FALSE(HasFailure());
  }
  std::cout << trials << " kills (seed " << seed << ", a whole run " << runTime.count()
            << " us): " << untouched << " before any list changed, " << caughtInAnArea
            << " with a list between its rewrite and its last entry, "
            << trials - untouched - caughtInAnArea - completed << " with every list old or done, "
            << completed << " after every list was done\n";
}

}  // namespace
}  // namespace kavren
