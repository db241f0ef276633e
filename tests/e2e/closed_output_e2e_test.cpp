// A run whose standard output is closed part-way (piped into `head -1`) still completes every
// list: its writes to the output fail quietly.

#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

TEST(ClosedOutputE2e, RunPipedIntoHeadCompletesEveryList) {
  const testing::ScratchBoard board;
  constexpr int areas = 5;
  std::string list;
  for (int i = 0; i < areas; ++i) {
    const std::string area = board.area(testing::numbered("area", i));
    testing::writeFile(area + "/NEW.ZIP", "");
    list += area + "\r\n";
  }
  board.writeAreaList(list);
  board.writeSettings("");
  // Each area takes a while, so that `head` has long gone when the later areas write.
  board.writeArchivers("ZIP sleep 0.1 #\r\n");

  ASSERT_TRUE(testing::shell("cd " + board.start() + " && (COMSPEC=/bin/sh " + board.link() +
                             "; echo $? > " + board / "status" + ") | head -1 > " +
                             board / "first"));

  EXPECT_EQ(testing::readFile(board / "first"), "\r\n");
  EXPECT_EQ(testing::readFile(board / "status"), "0\n");
  for (int i = 0; i < areas; ++i) {
    EXPECT_EQ(testing::readFile(board / testing::numbered("area", i, "/FILES.BBS")),
              "NEW.ZIP      [00] No description found\r\n");
  }
}

}  // namespace
}  // namespace kavren
