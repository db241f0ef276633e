// An archive that the built-in reader cannot read within its budget gives no description, says
// so on its screen line, and takes its DSC description as any archive without one does.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/archive_makers.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

TEST(ArchiveBombE2e, ZerosBeforeTheDescriptionGiveTheDscText) {
  for (const char* tool : {"tar", "bzip2"}) {
    if (!testing::toolPresent(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  testing::ScratchDir scratch;
  const std::string area = scratch / "area";
  writeFile(scratch / "make/FILE_ID.DIZ", "Never read\r\n");
  testing::makeDirectories(area);
  ASSERT_TRUE(testing::shell("cd '" + scratch / "make" + "' && " +
                             testing::zeroBombCommand(area + "/BOMB.TBZ")));
  writeFile(scratch / "dsc/BOMB.DSC", "OUT FILE BOMB.TBZ\r\nSUBJ From the DSC\r\n");
  writeFile(scratch / "kavren.LST", area + "\r\n");
  writeFile(scratch / "kavren.CFG", "DSCDIR " + scratch / "dsc\r\n");
  writeFile(scratch / "kavren.ARC", "TBZ <built-in>\r\n");
  std::filesystem::create_symlink(testing::kavrenExe(), scratch / "kavren");
  testing::makeDirectories(scratch / "work");
  testing::RunOptions options;
  options.workingDirectory = scratch / "work";
  options.argv0 = scratch / "kavren";

  const testing::RunResult result = testing::run(testing::kavrenExe(), options);
  EXPECT_EQ(result.out,
            testing::banner() +
                testing::crlfLines({"Processing directory " + upperCase(area).str(),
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
