// Whole runs of both executables, invoked through a link beside the board's files.

#include <unistd.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::exists;
using testing::writeFile;

using Environment = std::map<std::string, std::optional<std::string>>;

// A board directory with a link `board/kavren` to the executable; runs start in `start`.
class RunE2e : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    testing::makeDirectories(scratch_ / "board");
    testing::makeDirectories(scratch_ / "start");
    ASSERT_EQ(symlink(GetParam().c_str(), link().c_str()), 0);
  }

  std::string link() const { return scratch_ / "board/kavren"; }
  std::string path(const std::string& relative) const { return scratch_ / relative; }

  testing::RunResult runBoard(const Environment& environment = {}) const {
    testing::RunOptions options;
    options.workingDirectory = path("start");
    options.environment = environment;
    return testing::run(link(), options);
  }

  // An area AREA listed relative to the start directory, and one of the same name in `temp`:
  // the file the run enters shows which of them was current during the area pass.
  void writeAreas() const {
    writeFile(path("board/kavren.LST"), "AREA\r\n");
    writeFile(path("board/kavren.ARC"), "");
    writeFile(path("start/AREA/START.TXT"), "in the start directory\r\n");
    writeFile(path("temp/AREA/TEMP.TXT"), "in the TEMP directory\r\n");
  }

  // The run's output when it entered just this one file, showing `shown` after its name.
  static std::string entered(const std::string& fileName,
                             const std::string& shown = "No description found") {
    std::string field = fileName + std::string(12 - fileName.size(), ' ');
    return banner() + crlfLines({"Processing directory AREA", field + " : " + shown});
  }

  testing::ScratchDir scratch_;
};

TEST_P(RunE2e, MissingAreaListIsNamedBesideTheLink) {
  testing::RunResult result = runBoard();
  EXPECT_EQ(result.out, banner() + crlfLines({"Error : " + link() + ".LST not found"}));
  EXPECT_EQ(result.err, "Error : " + link() + ".LST not found\n");
  EXPECT_EQ(result.status, 1);
}

TEST_P(RunE2e, SettingsBesideTheLinkNameTheLists) {
  // A Unix editor's file, under a lower-case name.
  writeFile(path("board/kavren.cfg"), "; this board\nAREALIST areas.lst\n");
  testing::RunResult result = runBoard();
  EXPECT_EQ(result.out,
            banner() + crlfLines({"Error : " + path("board/AREAS.LST") + " not found"}));
  EXPECT_EQ(result.status, 1);
}

TEST_P(RunE2e, MissingArchiverListIsReportedAndTheRunGoesOn) {
  writeFile(path("board/kavren.LST"), "");
  testing::RunResult result = runBoard();
  EXPECT_EQ(result.out, banner() + crlfLines({"Error : " + link() + ".ARC not found"}));
  EXPECT_EQ(result.status, 0);
}

TEST_P(RunE2e, AreasArePassedInTheTempDirectory) {
  writeAreas();
  const struct {
    const char* name;
    Environment environment;
    const char* fileEntered;
  } cases[] = {
      {"TEMP unset", {{"TEMP", std::nullopt}}, "START.TXT"},
      {"TEMP empty", {{"TEMP", ""}}, "START.TXT"},
      {"TEMP absolute", {{"TEMP", path("temp")}}, "TEMP.TXT"},
      {"TEMP relative", {{"TEMP", "..\\TEMP"}}, "TEMP.TXT"},
      {"TEMP pointing nowhere", {{"TEMP", path("nowhere")}}, "START.TXT"},
      {"TEMP on a drive", {{"TEMP", "X:\\"}, {"KAVREN_DRIVE_X", path("temp")}}, "TEMP.TXT"},
      {"lower-case drive letter selects no drive",
       {{"TEMP", "x:\\"}, {"KAVREN_DRIVE_X", path("temp")}},
       "START.TXT"},
      {"unmapped drive", {{"TEMP", "Q:\\"}}, "START.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path("start/AREA/FILES.BBS").c_str());
    std::remove(path("temp/AREA/FILES.BBS").c_str());
    testing::RunResult result = runBoard(c.environment);
    EXPECT_EQ(result.out, entered(c.fileEntered));
    EXPECT_EQ(result.status, 0);
  }
}

TEST_P(RunE2e, ScansFromTheStartAndCleansUpInTheTempDirectory) {
  writeAreas();
  writeFile(path("board/kavren.CFG"), "TICDIR tic\r\nKILLTICS yes\r\n");
  // Only the announcement in the start directory describes the file the area pass enters.
  writeFile(path("start/TIC/A.TIC"), "File TEMP.TXT\r\nDesc From the announcement\r\n");
  writeFile(path("temp/TIC/B.TIC"), "File OTHER.ZIP\r\n");
  testing::RunResult result = runBoard({{"TEMP", path("temp")}});
  EXPECT_EQ(result.out,
            entered("TEMP.TXT", "Description extracted") + crlfLines({"Deleting TIC's"}));
  EXPECT_TRUE(exists(path("start/TIC/A.TIC")));
  EXPECT_FALSE(exists(path("temp/TIC/B.TIC")));
  EXPECT_EQ(result.status, 0);
}

TEST_P(RunE2e, NoCleanUpWithoutItsDirectory) {
  writeAreas();
  writeFile(path("board/kavren.CFG"), "KILLTICS yes\r\nKILLDSC yes\r\n");
  testing::RunResult result = runBoard();
  EXPECT_EQ(result.out, entered("START.TXT"));
  EXPECT_EQ(result.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Builds, RunE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
