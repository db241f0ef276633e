// Runs under a file-size limit, which stands for a full disk: an entry that does not fit is
// cut back off the list and shown as not written, so the next run enters its file anew, and
// the run ends with status 3; a KILLMISSED rewrite that does not fit leaves the list as it was
// and no temporary file, passes over the area and ends the run with status 1.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::readFile;
using testing::writeFile;

class WriteFailureE2e : public ::testing::Test {
 protected:
  WriteFailureE2e() {
    board.listAreas({"area1", "area2"});
    board.writeArchivers("");
    writeFile(board.area("area2") + "/NEW.TXT", "");
  }

  std::string area() const { return board.area("area1"); }
  std::string list() const { return area() + "/FILES.BBS"; }

  testing::RunResult runBoard(const std::string& settings,
                              std::optional<unsigned long> fileSizeLimit = std::nullopt) const {
    board.writeSettings(settings);
    return board.run({.fileSizeLimit = fileSizeLimit});
  }

  testing::ScratchBoard board;
};

TEST_F(WriteFailureE2e, EntryThatDoesNotFitIsCutBackAndEnteredByTheNextRun) {
  const std::string old = "OLD.TXT  Old\r\n";
  writeFile(list(), old);
  for (const char* name : {"OLD.TXT", "A.TXT", "BIGGER_NAME.TXT", "C.TXT"}) {
    writeFile(area() + "/" + name, "");
  }
  const std::string a = "A.TXT        [00] No description found\r\n";
  const std::string bigger = "BIGGER_NAME.TXT [00] No description found\r\n";
  const std::string c = "C.TXT        [00] No description found\r\n";

  // Room for the first entry and for all but the last byte of the second.
  testing::RunResult limited = runBoard("", old.size() + a.size() + bigger.size() - 1);

  EXPECT_EQ(limited.out,
            banner() + crlfLines({board.shown("area1"), "A.TXT        : No description found",
                                  "BIGGER_NAME. : Entry could not be written",
                                  "C.TXT        : No description found",
                                  "OLD.TXT      : Already in FILES.BBS, skipped",
                                  board.shown("area2"), "NEW.TXT      : No description found",
                                  ("Done: 2 areas, 3 new entries, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 1 error")}));
  EXPECT_EQ(limited.err, "Error : " + area() +
                             "/BIGGER_NAME.TXT cannot be entered in FILES.BBS: File too large\n");
  EXPECT_EQ(limited.status, 3);
  EXPECT_EQ(readFile(list()), old + a + c);

  testing::RunResult next = runBoard("LOGSKIPPED No\r\n");
  EXPECT_EQ(next.out,
            banner() + crlfLines({board.shown("area1"), "BIGGER_NAME. : No description found",
                                  board.shown("area2"),
                                  ("Done: 2 areas, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(readFile(list()), old + a + c + bigger);
}

TEST_F(WriteFailureE2e, RewriteThatDoesNotFitLeavesTheListAndNoTemporaryFile) {
  const std::string old =
      "GONE.ZIP  Gone\r\nKEEP.TXT  " + std::string(200, 'k') + "\r\n  and more\r\n";
  writeFile(list(), old);
  writeFile(area() + "/KEEP.TXT", "");
  writeFile(area() + "/NEW.TXT", "");

  testing::RunResult result = runBoard("KILLMISSED Yes\r\n", 100);

  const std::string error = "Error : " + area() + "/$KAVREN$.TMP cannot be written: File too large";
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "Deleting missing file 'GONE.ZIP'", error,
                                  board.shown("area2"), "NEW.TXT      : No description found",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 1 area passed over, 0 errors")}));
  EXPECT_EQ(result.err, error + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(list()), old);
  EXPECT_FALSE(testing::exists(area() + "/$KAVREN$.TMP"));
  EXPECT_TRUE(testing::exists(board / "area2/FILES.BBS"));
}

}  // namespace
}  // namespace kavren
