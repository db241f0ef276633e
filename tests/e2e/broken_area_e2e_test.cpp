// A board whose middle area's list is read-only: a list with nothing to add or drop is only
// read; one that needs an entry is passed over, and the run handles the other areas and the
// clean-up, keeping the announcements of the area passed over.

#include <sys/stat.h>

#include <filesystem>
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

// Three areas, the middle one with a read-only list that already matches its directory. Tests add
// files to decide whether that list needs a change.
class BrokenAreaE2e : public ::testing::TestWithParam<std::string> {
 protected:
  // The members below are initialised before this body runs, so the board and middleBytes are
  // ready here. The list must be written before chmod takes the write permission away. OLD.TXT
  // exists on disk, so its entry is neither missing nor new.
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
  // The work in area3 shows that the run goes on past the read-only list and still writes
  // elsewhere.
  writeFile(board.area("area3") + "/NEW.TXT", "");

  testing::RunResult result = board.run();

  // Area1 holds no files and shows only its heading. Area2's file is already listed, so nothing
  // has to be written there and no error arises.
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), board.shown("area2"),
                                  "OLD.TXT      : Already in FILES.BBS, skipped",
                                  board.shown("area3"), "NEW.TXT      : No description found",
                                  ("Done: 3 areas, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(readFile(middleList()), middleBytes);
}

// Under Yes and under Used the announcements of the other areas' files go, the passed-over
// area's stay for the run that handles it.
TEST_P(BrokenAreaE2e, ListThatNeedsAnEntryIsPassedOverAndItsAnnouncementsKept) {
  // One unlisted file per area; TWO.TXT is the one that forces a write to the read-only list.
  for (const char* name : {"area1/ONE.TXT", "area2/TWO.TXT", "area3/THREE.TXT"}) {
    writeFile(board.area(name), "");
  }
  for (const char* mode : {"Yes", "Used"}) {
    SCOPED_TRACE(mode);
    for (const char* name : {"ONE", "TWO", "THREE"}) {
      // All six announcements are written again for each mode, because the pass before deleted
      // those of ONE and THREE.
      writeFile(board.path(std::string("tic/") + name + ".TIC"),
                std::string("File ") + name + ".TXT\r\nDesc from its TIC\r\n");
      writeFile(board.path(std::string("dsc/") + name + ".DSC"),
                std::string("OUT FILE ") + name + ".TXT\r\nSUBJ from its DSC\r\n");
    }
    // Without their lists ONE.TXT and THREE.TXT need entries again in the second pass. Where a
    // list does not exist yet, as in the first pass, remove returns false and raises no error.
    std::filesystem::remove(board.area("area1/FILES.BBS"));
    std::filesystem::remove(board.area("area3/FILES.BBS"));
    board.writeSettings("TICDIR " + board.path("tic") + "\r\nDSCDIR " + board.path("dsc") +
                        "\r\nKILLTICS " + mode + "\r\nKILLDSC " + mode + "\r\n");

    testing::RunResult result = board.run();

    const std::string error =
        "Error : " + middleList() + " cannot be appended to: Permission denied";
    // Area2 shows its heading and then the error, with no line for TWO.TXT, and its file is not
    // among the 2 new entries. The clean-up still runs after the failure.
    EXPECT_EQ(result.out,
              banner() + crlfLines({board.shown("area1"), "ONE.TXT      : Description extracted",
                                    board.shown("area2"), error, board.shown("area3"),
                                    "THREE.TXT    : Description extracted", "Deleting TIC's",
                                    "Deleting DSC's",
                                    ("Done: 2 areas, 2 new entries, 0 dropped, 2 TIC's and 2 DSC's "
                                     "deleted, 1 area passed over, 0 errors")}));
    EXPECT_EQ(result.err, error + "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(readFile(middleList()), middleBytes);
    // Where a file has both kinds of announcement the TIC's text is used, yet the DSC is deleted
    // as well, even under Used.
    EXPECT_EQ(readFile(board.area("area3/FILES.BBS")), "THREE.TXT    [00] from its TIC\r\n");
    EXPECT_TRUE(exists(board.path("tic/TWO.TIC")));
    EXPECT_TRUE(exists(board.path("dsc/TWO.DSC")));
    for (const char* gone : {"tic/ONE.TIC", "tic/THREE.TIC", "dsc/ONE.DSC", "dsc/THREE.DSC"}) {
      EXPECT_FALSE(exists(board.path(gone))) << gone;
    }
  }
}

// The last line counts what the run did: areas handled and passed over, entries added and
// dropped, announcements deleted, and the lines on standard error besides the passed-over areas.
TEST_P(BrokenAreaE2e, SummaryLineCountsEachKindOfChange) {
  // The expected counts add up as follows: area1 drops two entries and adds NEW.TXT, area2 is
  // passed over because TWO.TXT would need a write, and area3 adds A.TXT and B.TXT. PACKED.ZIP
  // brings the one error and no entry.
  writeFile(board.area("area1/FILES.BBS"), "GONE.TXT  gone\r\nLOST.TXT  lost\r\n");
  writeFile(board.area("area1/NEW.TXT"), "");
  writeFile(board.area("area2/TWO.TXT"), "");
  writeFile(board.area("area3/A.TXT"), "");
  writeFile(board.area("area3/B.TXT"), "");
  writeFile(board.area("area3/PACKED.ZIP"), "");
  writeFile(board.path("tic/A.TIC"), "File A.TXT\r\nDesc a\r\n");
  writeFile(board.path("dsc/B.DSC"), "OUT FILE B.TXT\r\nSUBJ b\r\n");
  board.writeArchivers("ZIP nosuchzip\r\n");
  board.writeSettings("KILLMISSED Yes\r\nLOGMISSED No\r\nLOGSKIPPED No\r\nTICDIR " +
                      board.path("tic") + "\r\nDSCDIR " + board.path("dsc") +
                      "\r\nKILLTICS Used\r\nKILLDSC Used\r\n");

  // With this PATH the archiver command nosuchzip cannot be found, whatever is installed on the
  // machine.
  testing::RunResult result = board.run({.environment = {{"PATH", "/nowhere"}}});

  ASSERT_FALSE(result.out.empty());
  // The leading CR LF makes sure that the summary starts a line of its own. The area passed over
  // is counted apart, so the error count is 1 and not 2.
  EXPECT_TRUE(
      result.out.ends_with("\r\nDone: 2 areas, 3 new entries, 2 dropped, 1 TIC's and 1 "
                           "DSC's deleted, 1 area passed over, 1 error\r\n"))
      << result.out;
  EXPECT_EQ(result.status, 1);
}

// The executable's label comes from its position in Values, so the order of the two matters.
INSTANTIATE_TEST_SUITE_P(Builds, BrokenAreaE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
