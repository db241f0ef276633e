// Runs kavren on scratch boards: where a new file's description comes from, which
// announcement files each clean-up mode deletes, and how the lists are read.

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::exists;
using testing::makeDirectories;
using testing::readFile;
using testing::RunResult;
using testing::writeFile;

// Fills a scratch board, runs it once through runBoard and checks the exit status, then what the
// run printed or left on disk. IntakeE2eTest supplies one area, the TEMP directory and the
// archiver; CleanupE2eTest builds on it with announcements in different states, so that its tests
// differ mainly in the clean-up mode. Everything a test writes has to be in place before runBoard,
// which writes the settings itself just before it starts the run.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search resumes one character after the last match began, so overlapping matches count too:
  // "aa" is found twice in "aaa".
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A board started in its own directory: one area, a TEMP directory and an archiver that
// extracts the archive's whole content as FILE_ID.DIZ when it begins with "diz".
class IntakeE2eTest : public ::testing::Test {
 protected:
  IntakeE2eTest() {
    board.listAreas({"area"});
    makeDirectories(board / "temp");
    // When grep finds no line starting with "diz", cp is skipped and no description file appears,
    // so the run has to turn to its next source.
    writeFile(board / "unzip.sh", "grep -q '^diz' \"$1\" && cp \"$1\" \"$2\"\n");
    // The / binds tighter than +, so the line end is joined to the path first and still closes the
    // line. The lower-case zip has to match archives that end in .ZIP.
    board.writeArchivers("zip sh " + board / "unzip.sh\r\n");
  }

  std::string area() const { return board.area("area"); }
  std::string filesBbs() const { return readFile(area() + "/FILES.BBS"); }

  // TEMP is kept apart from the directory the run starts in; the test of relative directories can
  // only tell the two apart because of that.
  RunResult runBoard(const std::string& settings) const {
    board.writeSettings(settings);
    return board.run({.environment = {{"TEMP", board / "temp"}}});
  }

  testing::ScratchBoard board{{.start = ""}};
};

// Files carry their own source and lower-ranked ones as well: T.ZIP has all three, A.ZIP an
// archive text and a DSC, D.ZIP a DSC alone and N.ZIP none. A wrong order would therefore put
// another text in the list.
TEST_F(IntakeE2eTest, TicBeforeArchiveBeforeDscBeforeDefault) {
  writeFile(board / "tic/T.TIC", "Area FILES\r\nFile t.zip\r\nDesc from the tic\r\n");
  writeFile(board / "dsc/T.DSC", "OUT FILE C:\\OUT\\T.ZIP\r\nSUBJ dsc of t\r\n");
  writeFile(board / "dsc/A.DSC", "OUT FILE C:\\OUT\\A.ZIP\r\nSUBJ dsc of a\r\n");
  // Lies in a subdirectory and names its file in lower case with a Unix path, so the scan must
  // descend and match on the last path component regardless of case.
  writeFile(board / "dsc/sub/D.DSC", "OUT FILE /out/d.zip\r\nSUBJ from the dsc\r\n");
  writeFile(area() + "/T.ZIP", "diz of t\r\n");
  writeFile(area() + "/A.ZIP", "diz from the archive\r\n");
  writeFile(area() + "/D.ZIP", "no description inside\r\n");
  writeFile(area() + "/N.ZIP", "no description inside\r\n");
  // A TIC without Desc describes nothing: the archive and the DSC files are asked.
  writeFile(board / "tic/E.TIC", "Area FILES\r\nFile e.zip\r\n");
  // With no Desc here and no diz in F.ZIP, the search has to pass two sources before it reaches
  // F.DSC.
  writeFile(board / "tic/F.TIC", "File f.zip\r\n");
  writeFile(board / "dsc/F.DSC", "OUT FILE F.ZIP\r\nSUBJ dsc of f\r\n");
  writeFile(area() + "/E.ZIP", "diz of e\r\n");
  writeFile(area() + "/F.ZIP", "no description inside\r\n");

  RunResult result = runBoard("TICDIR " + board / "tic\r\nDSCDIR " + board / "dsc\r\n");

  EXPECT_EQ(result.status, 0);
  // Compares the whole list, so a missing, extra or misplaced entry fails as well. Entries come in
  // name order, although T.ZIP was written first.
  EXPECT_EQ(filesBbs(), testing::crlfLines({
                            "A.ZIP        [00] diz from the archive",
                            "D.ZIP        [00] from the dsc",
                            "E.ZIP        [00] diz of e",
                            "F.ZIP        [00] dsc of f",
                            "N.ZIP        [00] No description found",
                            "T.ZIP        [00] from the tic",
                        }));
  // Neither KILLTICS nor KILLDSC is set, so no clean-up may announce itself.
  EXPECT_EQ(occurrences(result.out, "Deleting"), 0u);
}

class CleanupE2eTest : public IntakeE2eTest {
 protected:
  CleanupE2eTest() {
    writeFile(area() + "/FILES.BBS", "LISTED.ZIP   [00] Listed before\r\n");
    writeFile(area() + "/LISTED.ZIP", "");
    writeFile(area() + "/NEW.ZIP", "");
    writeFile(tic("LISTED.TIC"), "File LISTED.ZIP\r\n");
    writeFile(tic("NEW.TIC"), "File NEW.ZIP\r\nDesc New\r\n");
    writeFile(tic("AWAY.TIC"), "File AWAY.ZIP\r\n");
    writeFile(tic("ZSECOND.TIC"), "File NEW.ZIP\r\n");  // its record is dropped
    writeFile(tic("NOFILE.TIC"), "Desc Nothing\r\n");
    writeFile(dsc("a/X.DSC"), "OUT FILE LISTED.ZIP\r\n");
    // Shares its name with a/X.DSC but announces a file that is in no area. Under "used" it goes
    // along with its namesake, while Y.DSC, which announces the same absent file, stays.
    writeFile(dsc("b/X.DSC"), "OUT FILE AWAY.ZIP\r\n");
    writeFile(dsc("b/deeper/Y.DSC"), "OUT FILE AWAY.ZIP\r\n");
    writeFile(dsc("Z.DSC"), "OUT FILE ELSEWHERE.ZIP\r\n");
  }

  std::string tic(const std::string& name) const { return board / ("tic/" + name); }
  std::string dsc(const std::string& relative) const { return board / ("dsc/" + relative); }
  // Gives both directories as full paths, because the clean-ups work in TEMP and would look for
  // relative ones there.
  std::string settings(const std::string& mode) const {
    return "TICDIR " + board / "tic\r\nDSCDIR " + board / "dsc\r\nKILLTICS " + mode +
           "\r\nKILLDSC " + mode + "\r\n";
  }
};

TEST_F(CleanupE2eTest, UsedDeletesTheAnnouncementsOfFilesInTheAreas) {
  RunResult result = runBoard(settings("used"));

  EXPECT_EQ(result.status, 0);
  for (const std::string& gone :
       {tic("LISTED.TIC"), tic("NEW.TIC"), dsc("a/X.DSC"), dsc("b/X.DSC")}) {
    EXPECT_FALSE(exists(gone)) << gone;
  }
  for (const std::string& stays : {tic("AWAY.TIC"), tic("ZSECOND.TIC"), tic("NOFILE.TIC"),
                                   dsc("b/deeper/Y.DSC"), dsc("Z.DSC")}) {
    EXPECT_TRUE(exists(stays)) << stays;
  }
  // NEW.TIC is gone by now, so this shows that its description reached the list first.
  EXPECT_NE(filesBbs().find("NEW.ZIP      [00] New\r\n"), std::string::npos);
}

TEST_F(CleanupE2eTest, YesDeletesEveryAnnouncementWithOneHeadingPerDirectory) {
  std::string readOnly = tic("LOCKED.TIC");
  writeFile(readOnly, "");
  // Must follow the write, which needs the file writable. POSIX lets a file be unlinked whatever
  // its own mode, so it stays only if the run itself heeds the mode.
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

  RunResult result = runBoard(settings("yes"));

  EXPECT_EQ(result.status, 3);  // the read-only one stays, and is said
  for (const std::string& gone : {tic("LISTED.TIC"), tic("AWAY.TIC"), tic("ZSECOND.TIC"),
                                  dsc("a/X.DSC"), dsc("b/deeper/Y.DSC"), dsc("Z.DSC")}) {
    EXPECT_FALSE(exists(gone)) << gone;
  }
  EXPECT_TRUE(exists(readOnly));
  // One heading is for tic, four are for dsc, dsc/a, dsc/b and dsc/b/deeper. The five TICs are
  // those of the fixture, and the one error is LOCKED.TIC.
  std::string headings = testing::crlfLines(
      {"Deleting TIC's", "Deleting DSC's", "Deleting DSC's", "Deleting DSC's", "Deleting DSC's",
       ("Done: 1 area, 1 new entry, 0 dropped, 5 TIC's and 4 DSC's deleted, 0 areas passed "
        "over, 1 error")});
  // If the output were shorter, the unsigned subtraction below would wrap and substr would throw.
  ASSERT_GE(result.out.size(), headings.size());
  EXPECT_EQ(result.out.substr(result.out.size() - headings.size()), headings);
}

// The scans run in the start directory, the clean-ups in the TEMP directory.
TEST_F(IntakeE2eTest, RelativeDirectoriesFollowTheCurrentDirectory) {
  writeFile(board / "tic/START.TIC", "File NEW.ZIP\r\nDesc from the start directory\r\n");
  writeFile(board / "temp/tic/TEMP.TIC", "File NEW.ZIP\r\nDesc from the temp directory\r\n");
  writeFile(board / "dsc/START.DSC", "OUT FILE OLD.ZIP\r\nSUBJ dsc of the start directory\r\n");
  writeFile(board / "temp/dsc/sub/TEMP.DSC", "OUT FILE OLD.ZIP\r\nSUBJ dsc of temp\r\n");
  writeFile(area() + "/NEW.ZIP", "");
  writeFile(area() + "/OLD.ZIP", "");

  RunResult result = runBoard("TICDIR tic\r\nDSCDIR dsc\r\nKILLTICS YES\r\nKILLDSC YES\r\n");

  EXPECT_EQ(result.status, 0);
  // The texts name the directory they were read from, so a scan that ran in TEMP would show here.
  EXPECT_EQ(filesBbs(), testing::crlfLines({"NEW.ZIP      [00] from the start directory",
                                            "OLD.ZIP      [00] dsc of the start directory"}));
  EXPECT_TRUE(exists(board / "tic/START.TIC"));
  EXPECT_TRUE(exists(board / "dsc/START.DSC"));
  EXPECT_FALSE(exists(board / "temp/tic/TEMP.TIC"));
  EXPECT_FALSE(exists(board / "temp/dsc/sub/TEMP.DSC"));
}

TEST_F(IntakeE2eTest, AreasRunInSortedOrderOnce) {
  makeDirectories(board / "b");
  makeDirectories(board / "a");
  writeFile(board / "kavren.LST",
            board / "b\r\n" + board / "A\\\r\n" + board / "missing\r\n" + board / "B\r\n");

  RunResult result = runBoard("");

  EXPECT_EQ(result.status, 3);  // the missing one is passed over, and said
  std::string upperBoard = upperCase(board.path("")).str();
  EXPECT_EQ(result.out, testing::banner() +
                            testing::crlfLines({"Processing directory " + upperBoard + "/A",
                                                "Processing directory " + upperBoard + "/B",
                                                testing::summaryLine({.areas = 2, .errors = 1})}));
}

}  // namespace
}  // namespace kavren
