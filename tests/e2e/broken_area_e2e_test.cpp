// A board whose middle area's list is read-only: a list with nothing to add or drop is only
// read; one that needs an entry is passed over, and the run handles the other areas and the
// clean-up, keeping the announcements of the area passed over.

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::exists;
using testing::readFile;
using testing::writeFile;

class BrokenAreaE2e : public ::testing::TestWithParam<std::string> {
 protected:
  BrokenAreaE2e() {
    board.listAreas({"area1", "area2", "area3"});
    board.writeArchivers("");
    writeFile(middleList(), middleBytes);
    writeFile(board.area("area2") + "/OLD.TXT", "");
    chmod(middleList().c_str(), 0444);
  }

  std::string middleList() const { return board.area("area2") + "/FILES.BBS"; }

  const std::string middleBytes = "OLD.TXT      [00] old\r\n";
  testing::ScratchBoard board{{.executable = GetParam()}};
};

TEST_P(BrokenAreaE2e, ReadOnlyListThatNeedsNoChangeIsOnlyRead) {
  writeFile(board.area("area3") + "/NEW.TXT", "");

  testing::RunResult result = board.run();

  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), board.shown("area2"),
                                  "OLD.TXT      : Already in FILES.BBS, skipped",
                                  board.shown("area3"), "NEW.TXT      : No description found"}));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(middleList()), middleBytes);
}

INSTANTIATE_TEST_SUITE_P(Builds, BrokenAreaE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
