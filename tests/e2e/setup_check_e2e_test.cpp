// --check on scratch boards: one line for each companion file and setting it looked at, an
// "Error" line for each mistake, status 1 when there is one, and nothing changed.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::crlfLines;
using testing::RunResult;
using testing::writeFile;

// Starts from a board without mistakes, which each test then spoils or changes before comparing
// the whole output of --check, line order included. The constructor sets up the area list, a TIC
// directory and an archiver list, but no settings file. A test passes its settings to check, which
// writes them and hands over to checkAsItStands, or calls the latter directly to leave the
// settings file missing. The TEMP added on that way is the start directory, unless the test brings
// its own.
class SetupCheckE2e : public ::testing::Test {
 protected:
  SetupCheckE2e() {
    board.listAreas({"area"});
    testing::makeDirectories(board / "tic");
    board.writeArchivers("ZIP sh -c true\r\n");
  }

  RunResult check(const std::string& settings, const testing::RunOptions& extra = {}) const {
    board.writeSettings(settings);
    return checkAsItStands(extra);
  }

  RunResult checkAsItStands(testing::RunOptions options = {}) const {
    // insert leaves an existing key alone, so a TEMP set by the test wins over this default. The
    // options are a copy, and the caller's stay unchanged.
    options.environment.insert({"TEMP", board.start()});
    // Assigned outright: arguments that a test put into its options would be lost here.
    options.arguments = {"--check"};
    return board.run(options);
  }

  std::string lookedFor() const {
    return "Companion files looked for beside " + board.link() +
           " (a link to the program per board reads the files beside the link)";
  }

  // The start directory lies inside the board's, which is why the expected TEMP line shows board /
  // "work".
  testing::ScratchBoard board{{.board = "board", .start = "board/work"}};
};

TEST_F(SetupCheckE2e, AWellSetBoardHasNoErrorLine) {
  // The / binds tighter than the +, so each path is complete before the text around it is joined
  // on.
  RunResult result = check("TICDIR " + board / "tic" + "\r\nKILLTICS Used\r\n");
  EXPECT_EQ(result.out, crlfLines({lookedFor(), "Settings file: " + board / "kavren.CFG",
                                   "Area list: " + board / "kavren.LST",
                                   "Archiver list: " + board / "kavren.ARC", "COMSPEC: /bin/sh",
                                   "TICDIR: " + board / "tic", "TEMP: " + board / "work",
                                   "Drive map: none, drive C: is the host's root"}));
  EXPECT_EQ(result.status, 0);
}

TEST_F(SetupCheckE2e, EachMistakeIsNamedAndNothingChanges) {
  writeFile(board / "kavren.LST",
            board / "area" + "\r\n" + board / "gone" + "\r\n" + board / "kavren.ARC" + "\r\n");
  writeFile(board / "kavren.ARC", "ZIP sh -c true\r\nARJ no-such-archiver e\r\n");
  const std::string settings =
      "; a remark\r\nKILTICS Yes\r\nKILLDSC Maybe\r\nLOGMISSED Nope\r\n"
      "MAXDESCRIPTIONLINES 0\r\nDSCDIR " +
      board / "dsc" + "\r\n";
  testing::RunOptions options;
  options.environment = {{"TEMP", board / "none"},
                         {"KAVREN_DRIVE_D", board / "area"},
                         {"KAVREN_DRIVE_E", board / "nowhere"}};
  const std::string cfg = board / "kavren.CFG";
  const std::string lst = board / "kavren.LST";

  RunResult result = check(settings, options);

  // Paths from the area list and the settings are shown upper-cased when they are not found, as
  // are refused values such as MAYBE; those from the environment and the archiver's name keep
  // their spelling. The line for drive D: takes the place of "Drive map: none".
  EXPECT_EQ(
      result.out,
      crlfLines(
          {lookedFor(), "Settings file: " + cfg,
           "Error : " + cfg + " line 2: KILTICS is no settings key",
           "Error : " + cfg + " line 3: KILLDSC cannot take MAYBE",
           "Error : " + cfg + " line 4: LOGMISSED cannot take NOPE",
           "Error : " + cfg + " line 5: MAXDESCRIPTIONLINES cannot take 0", "Area list: " + lst,
           "Error : " + lst + " line 2: " + upperCase(board / "gone").str() + " names no directory",
           "Error : " + lst + " line 3: " + upperCase(board / "kavren.ARC").str() +
               " names no directory",
           "Archiver list: " + board / "kavren.ARC",
           "Error : " + board / "kavren.ARC" + " line 2: no-such-archiver not found on PATH",
           "COMSPEC: /bin/sh", "Error : DSCDIR " + upperCase(board / "dsc").str() + " not found",
           "Error : TEMP " + board / "none" + " not found", "KAVREN_DRIVE_D: " + board / "area",
           "Error : KAVREN_DRIVE_E " + board / "nowhere" + " not found"}));
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(testing::exists(board / "area/FILES.BBS"));
}

// COMSPEC unset is /bin/sh, and a line of the built-in reader names no program to look for.
TEST_F(SetupCheckE2e, UnsetComspecAndTheBuiltInReaderAreNoMistakes) {
  writeFile(board / "kavren.ARC", "ZIP <built-in>\r\nARJ sh -c true\r\n");
  testing::RunOptions options;
  // An empty optional removes the variable from the run's environment. TEMP is not in this map, so
  // checkAsItStands still adds it.
  options.environment = {{"COMSPEC", std::nullopt}};
  RunResult result = check("", options);
  EXPECT_EQ(
      result.out,
      crlfLines({lookedFor(), "Settings file: " + board / "kavren.CFG",
                 "Area list: " + board / "kavren.LST", "Archiver list: " + board / "kavren.ARC",
                 "COMSPEC not set: the archivers run with /bin/sh", "TEMP: " + board / "work",
                 "Drive map: none, drive C: is the host's root"}));
  EXPECT_EQ(result.status, 0);
}

// The missing settings file is reported without "Error", so status 1 is owed to the two lists.
// With no archiver list there is no COMSPEC line.
TEST_F(SetupCheckE2e, MissingCompanionFilesAreNamedWhereTheyWereLookedFor) {
  std::filesystem::remove(board / "kavren.LST");
  std::filesystem::remove(board / "kavren.ARC");
  // Going through check would write a settings file and spoil the case.
  RunResult result = checkAsItStands();
  EXPECT_EQ(
      result.out,
      crlfLines({lookedFor(), "Settings file " + board / "kavren.CFG" + " not found",
                 "Error : area list " + board / "kavren.LST" + " not found: a run ends at once",
                 "Error : archiver list " + board / "kavren.ARC" + " not found: no archiver runs",
                 "TEMP: " + board / "work", "Drive map: none, drive C: is the host's root"}));
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace kavren
