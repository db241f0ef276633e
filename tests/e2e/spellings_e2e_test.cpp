// An area holding one name in two spellings, its list rewritten: kavren's own temporary file
// joins the area's listing ahead of every name while the list is checked, and an entry for the
// name must still cover both spellings.

#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

TEST(SpellingsE2e, AListedNameCoversItsOtherSpellingWhileTheListIsRewritten) {
  const testing::ScratchBoard board;
  const std::string area = board.area("area");
  for (const char* name : {"A.ZIP", "a.zip", "B.ZIP"}) writeFile(area + "/" + name, "");
  writeFile(area + "/FILES.BBS", "A.ZIP     An archive\r\n");
  board.listAreas({"area"});
  board.writeSettings("KILLMISSED Yes\r\n");
  board.writeArchivers("");

  const testing::RunResult result = board.run();

  // In byte order, a.zip last; shown by its name upper-cased.
  const std::string skipped = "A.ZIP        : Already in FILES.BBS, skipped";
  EXPECT_EQ(
      result.out,
      testing::banner() + testing::crlfLines({board.shown("area"), skipped,
                                              "B.ZIP        : No description found", skipped,
                                              ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and "
                                               "0 DSC's deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(readFile(area + "/FILES.BBS"),
            "A.ZIP     An archive\r\nB.ZIP        [00] No description found\r\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace kavren
