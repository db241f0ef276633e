// An archive that the built-in reader cannot read within its budget gives no description, says
// so on its screen line, and takes its DSC description as any archive without one does.

#include <string>

#include <gtest/gtest.h>

#include "support/archive_makers.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

TEST(ArchiveBombE2e, ZerosBeforeTheDescriptionGiveTheDscText) {
  for (const char* tool : {"tar", "bzip2"}) {
    if (!testing::toolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const testing::ScratchBoard board;
  const std::string area = board.area("area");
  writeFile(board / "make/FILE_ID.DIZ", "Never read\r\n");
  board.listAreas({"area"});
  ASSERT_TRUE(testing::shell("cd '" + board / "make" + "' && " +
                             testing::zeroBombCommand(area + "/BOMB.TBZ")));
  writeFile(board / "dsc/BOMB.DSC", "OUT FILE BOMB.TBZ\r\nSUBJ From the DSC\r\n");
  board.writeSettings("DSCDIR " + board / "dsc\r\n");
  board.writeArchivers("TBZ <built-in>\r\n");

  const testing::RunResult result = board.run();
  EXPECT_EQ(result.out,
            testing::banner() +
                testing::crlfLines({board.shown("area"),
                                    "BOMB.TBZ     : Archive too large to read: 64 MiB before its "
                                    "FILE_ID.DIZ",
                                    "Description extracted",
                                    ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                     "deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(area + "/FILES.BBS"), "BOMB.TBZ     [00] From the DSC\r\n");
}

}  // namespace
}  // namespace kavren
