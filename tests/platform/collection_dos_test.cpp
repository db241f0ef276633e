// kavren-dos's collection limit on the listed names counts distinct names.

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/collection.h"

namespace kavren {
namespace {

// Fills a set with 16380 distinct names, inserts one of them again, then `extra` new ones.
void fillListedNames(int extra) {
  dup2(2, 1);
  close(2);
  GatheredTexts names(16);
  for (int i = 0; i < 16380; ++i) names.insert(Text("F" + std::to_string(i)));
  names.insert(Text("F0"));
  for (int i = 0; i < extra; ++i) names.insert(Text("NEW" + std::to_string(i)));
  std::_Exit(names.contains(Text("F16379")) ? 0 : 1);
}

TEST(DosGatheredTexts, LimitCountsDistinctTexts) {
  EXPECT_EXIT(fillListedNames(0), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(fillListedNames(1), ::testing::ExitedWithCode(214), "^Runtime error 214 at ");
}

}  // namespace
}  // namespace kavren
