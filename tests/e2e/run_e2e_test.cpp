// Whole runs of both executables, invoked through a link beside the board's files.

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

using Environment = std::map<std::string, std::optional<std::string>>;

// A board directory holding the link, beside the directory the runs start in.
class RunE2e : public ::testing::TestWithParam<std::string> {
 protected:
  testing::RunResult runBoard(const Environment& environment = {}) const {
    return board.run({.environment = environment});
  }

  // An area AREA listed relative to the start directory, and one of the same name in `temp`:
  // the file the run enters shows which of them was current during the area pass.
  void writeAreas() const {
    board.writeAreaList("AREA\r\n");
    board.writeArchivers("");
    writeFile(board.path("start/AREA/START.TXT"), "in the start directory\r\n");
    writeFile(board.path("temp/AREA/TEMP.TXT"), "in the TEMP directory\r\n");
  }

  // The run's output when it entered just this one file, showing `shown` after its name.
  static std::string entered(const std::string& fileName,
                             const std::string& shown = "No description found") {
    std::string field = fileName + std::string(12 - fileName.size(), ' ');
    return banner() + crlfLines({"Processing directory AREA", field + " : " + shown});
  }

  testing::ScratchBoard board{{.executable = GetParam(), .board = "board", .start = "start"}};
};

// The run ends before the clean-up that the settings ask for.
TEST_P(RunE2e, MissingAreaListIsNamedBesideTheLinkAndEndsTheRun) {
  board.writeSettings("KILLTICS YES\r\nTICDIR " + board.path("tic") + "\r\n");
  writeFile(board.path("tic/NEW.TIC"), "File NEW.ZIP\r\n");
  testing::RunResult result = runBoard();
  EXPECT_EQ(result.out,
            banner() + crlfLines({"Error : " + board.link() + ".LST not found",
                                  ("Done: 0 areas, 0 new entries, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 1 error")}));
  EXPECT_EQ(result.err, "Error : " + board.link() + ".LST not found\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(exists(board.path("tic/NEW.TIC")));
}

TEST_P(RunE2e, SettingsBesideTheLinkNameTheLists) {
  // A Unix editor's file, under a lower-case name.
  writeFile(board / "kavren.cfg", "; this board\nAREALIST areas.lst\n");
  testing::RunResult result = runBoard();
  EXPECT_EQ(result.out,
            banner() + crlfLines({"Error : " + board / "AREAS.LST not found",
                                  ("Done: 0 areas, 0 new entries, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 1 error")}));
  EXPECT_EQ(result.status, 1);
}

// No archiver runs: an archive gets an entry without a description.
TEST_P(RunE2e, MissingArchiverListIsReportedAndTheRunGoesOn) {
  board.writeAreaList("AREA\r\n");
  writeFile(board.path("start/AREA/A.ZIP"), "diz inside\r\n");
  testing::RunResult result = runBoard();
  EXPECT_EQ(
      result.out,
      banner() + crlfLines({"Error : " + board.link() + ".ARC not found",
                            "Processing directory AREA", "A.ZIP        : No description found",
                            ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 "
                             "DSC's deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(readFile(board.path("start/AREA/FILES.BBS")),
            "A.ZIP        [00] No description found\r\n");
  EXPECT_EQ(result.status, 0);
}

TEST_P(RunE2e, AreasArePassedInTheTempDirectory) {
  writeAreas();
  const struct {
    const char* name;
    Environment environment;
    const char* fileEntered;
    int status = 0;  // 3 where TEMP names no directory, which the run says
  } cases[] = {
      {"TEMP unset", {{"TEMP", std::nullopt}}, "START.TXT"},
      {"TEMP empty", {{"TEMP", ""}}, "START.TXT"},
      {"TEMP absolute", {{"TEMP", board.path("temp")}}, "TEMP.TXT"},
      {"TEMP relative", {{"TEMP", "..\\TEMP"}}, "TEMP.TXT"},
      {"TEMP pointing nowhere", {{"TEMP", board.path("nowhere")}}, "START.TXT", 3},
      {"TEMP on a drive", {{"TEMP", "X:\\"}, {"KAVREN_DRIVE_X", board.path("temp")}}, "TEMP.TXT"},
      {"lower-case drive letter selects no drive",
       {{"TEMP", "x:\\"}, {"KAVREN_DRIVE_X", board.path("temp")}},
       "START.TXT",
       3},
      {"unmapped drive", {{"TEMP", "Q:\\"}}, "START.TXT", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(board.path("start/AREA/FILES.BBS").c_str());
    std::remove(board.path("temp/AREA/FILES.BBS").c_str());
    testing::RunResult result = runBoard(c.environment);
    // A TEMP the run cannot enter is its one error.
    const std::string errors = c.status == 3 ? "1 error" : "0 errors";
    EXPECT_EQ(result.out, entered(c.fileEntered) +
                              ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's deleted, "
                               "0 areas passed over, ") +
                              errors + "\r\n");
    EXPECT_EQ(result.status, c.status);
  }
}

TEST_P(RunE2e, ScansFromTheStartAndCleansUpInTheTempDirectory) {
  writeAreas();
  board.writeSettings("TICDIR tic\r\nKILLTICS yes\r\n");
  // Only the announcement in the start directory describes the file the area pass enters.
  writeFile(board.path("start/TIC/A.TIC"), "File TEMP.TXT\r\nDesc From the announcement\r\n");
  writeFile(board.path("temp/TIC/B.TIC"), "File OTHER.ZIP\r\n");
  testing::RunResult result = runBoard({{"TEMP", board.path("temp")}});
  EXPECT_EQ(result.out, entered("TEMP.TXT", "Description extracted") +
                            crlfLines({"Deleting TIC's",
                                       ("Done: 1 area, 1 new entry, 0 dropped, 1 TIC's and 0 DSC's "
                                        "deleted, 0 areas passed over, 0 errors")}));
  EXPECT_TRUE(exists(board.path("start/TIC/A.TIC")));
  EXPECT_FALSE(exists(board.path("temp/TIC/B.TIC")));
  EXPECT_EQ(result.status, 0);
}

// Without TICDIR and DSCDIR nothing is deleted: neither in the start directory, where the scans
// would start, nor in the TEMP directory, where the clean-ups run.
TEST_P(RunE2e, NoCleanUpWithoutItsDirectory) {
  writeAreas();
  board.writeSettings("KILLTICS yes\r\nKILLDSC yes\r\n");
  const std::vector<std::string> announcements = {"start/STRAY.TIC", "start/STRAY.DSC",
                                                  "start/tic/NEW.TIC", "temp/STRAY.TIC",
                                                  "temp/STRAY.DSC"};
  for (const auto& announcement : announcements) writeFile(board.path(announcement), "");
  const struct {
    Environment environment;
    const char* fileEntered;
  } cases[] = {
      {{}, "START.TXT"},
      {{{"TEMP", board.path("temp")}}, "TEMP.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileEntered);
    testing::RunResult result = runBoard(c.environment);
    EXPECT_EQ(result.out, entered(c.fileEntered) +
                              ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's deleted, "
                               "0 areas passed over, 0 errors\r\n"));
    EXPECT_EQ(result.status, 0);
    for (const auto& announcement : announcements) {
      EXPECT_TRUE(exists(board.path(announcement))) << announcement;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, RunE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
