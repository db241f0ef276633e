// A run whose standard output is closed part-way (piped into `head -1`) still completes every
// list: its writes to the output fail quietly.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"

namespace kavren {
namespace {

TEST(ClosedOutputE2e, RunPipedIntoHeadCompletesEveryList) {
  testing::ScratchDir scratch;
  testing::makeDirectories(scratch / "work");
  std::filesystem::create_symlink(testing::kavrenExe(), scratch / "kavren");
  constexpr int areas = 5;
  std::string list;
  for (int i = 0; i < areas; ++i) {
    const std::string area = scratch / testing::numbered("area", i);
    testing::writeFile(area + "/NEW.ZIP", "");
    list += area + "\r\n";
  }
  testing::writeFile(scratch / "kavren.LST", list);
  testing::writeFile(scratch / "kavren.CFG", "");
  // Each area takes a while, so that `head` has long gone when the later areas write.
  testing::writeFile(scratch / "kavren.ARC", "ZIP sleep 0.1 #\r\n");

  ASSERT_TRUE(testing::shell("cd " + scratch / "work" + " && (COMSPEC=/bin/sh " +
                             scratch / "kavren" + "; echo $? > " + scratch / "status" +
                             ") | head -1 > " + scratch / "first"));

  EXPECT_EQ(testing::readFile(scratch / "first"), "\r\n");
  EXPECT_EQ(testing::readFile(scratch / "status"), "0\n");
  for (int i = 0; i < areas; ++i) {
    EXPECT_EQ(testing::readFile(scratch / testing::numbered("area", i, "/FILES.BBS")),
              "NEW.ZIP      [00] No description found\r\n");
  }
}

}  // namespace
}  // namespace kavren
