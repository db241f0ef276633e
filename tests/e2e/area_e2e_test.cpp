// Runs kavren on scratch boards and compares its screen and the resulting FILES.BBS byte for
// byte: the real unzip on a real zip, the run-ending list failures, hostile file names and
// hostile lists and descriptions.

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::exists;
using testing::readFile;
using testing::RunResult;
using testing::writeFile;

using Environment = std::map<std::string, std::optional<std::string>>;

// A board whose lists each run writes anew; the run starts in work/, under which the archivers
// run in directories of their own.
class AreaE2e : public ::testing::Test {
 protected:
  // Writes the three lists and runs the program once, so a test can call it again with other
  // archivers on the same areas. A variable mapped to nullopt is unset for the run.
  RunResult runBoard(const std::vector<std::string>& areas, const std::string& settings,
                     const std::string& archivers, const Environment& environment = {}) const {
    board.listAreas(areas);
    board.writeSettings(settings);
    board.writeArchivers(archivers);
    return board.run({.environment = environment});
  }

  // GoogleTest builds a new fixture for each test, so no test sees another's files.
  testing::ScratchBoard board;
};

TEST_F(AreaE2e, RealUnzipDescribesARealZip) {
  // The command succeeds only if both tools are found; without them the test is skipped, not
  // failed.
  if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0) {
    GTEST_SKIP() << "zip and unzip are not installed";
  }
  // The empty line is there to be dropped: the entry expected below goes straight from the first
  // line to the third, which keeps its own two leading blanks.
  writeFile(board / "source/file_id.diz", "Foo utility\r\n\r\n  version 1.0\r\n");
  writeFile(board / "source/foo.exe", "MZ");
  // zip writes into the area before runBoard is called, so the directory must exist by now.
  testing::makeDirectories(board.area("area1"));
  // Changing into source/ first stores file_id.diz under its bare name, with no directory in front
  // of it.
  ASSERT_EQ(std::system(("cd " + board / "source" + " && zip -q " + board.area("area1") +
                         "/FOO.ZIP file_id.diz foo.exe")
                            .c_str()),
            0);
  writeFile(board.area("area1") + "/BAR.TXT", "text\r\n");
  // The first word of an unindented line is taken as a file name, so the heading "Area: Tools"
  // counts as an entry for a missing file AREA:. With GONE.ZIP that makes the 2 dropped. The
  // indented line belongs to BAR.TXT and stays with it.
  writeFile(board.area("area1") + "/FILES.BBS",
            "Area: Tools\r\nBAR.TXT   A text\r\n  about bars\r\nGONE.ZIP  Gone\r\n");

  RunResult result =
      runBoard({"area1"}, "KILLMISSED Yes\r\n", readFile(KAVREN_SOURCE_DIR "/examples/kavren.arc"));

  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "Deleting missing file 'AREA:'",
                                  "Deleting missing file 'GONE.ZIP'",
                                  "BAR.TXT      : Already in FILES.BBS, skipped",
                                  "FOO.ZIP      : Description extracted",
                                  ("Done: 1 area, 1 new entry, 2 dropped, 0 TIC's and 0 "
                                   "DSC's deleted, 0 areas passed over, 0 errors")}));
  // The kept entry comes back byte for byte, and the new one follows it. A further line starts
  // with 36 blanks, so "  version 1.0" has 38 blanks in front of its text.
  EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"),
            "BAR.TXT   A text\r\n  about bars\r\n"
            "FOO.ZIP      [00] Foo utility\r\n" +
                std::string(36, ' ') + "  version 1.0\r\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// What stands at the path, for comparing before and after a run.
std::string stateOf(const std::string& path) {
  // symlink_status looks at the link itself. One failure case has a FILES.BBS that links to
  // itself, which could not be followed to any file.
  const auto status = std::filesystem::symlink_status(path);
  if (std::filesystem::is_symlink(status)) return "<link>";
  if (std::filesystem::is_directory(status)) return "<directory>";
  return readFile(path);
}

TEST_F(AreaE2e, UnsetComspecRunsTheArchiversWithBinSh) {
  writeFile(board.area("area1") + "/FOO.ZIP", "described\r\n");
  // With cp as the archiver, the command copies the archive to FILE_ID.DIZ, so the bytes of
  // FOO.ZIP become its description and no real zip is needed.
  RunResult result = runBoard({"area1"}, "", "ZIP cp\r\n", {{"COMSPEC", std::nullopt}});
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "FOO.ZIP      : Description extracted",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(result.status, 0);
}

// A missing archiver or interpreter is no missing description: the file gets no entry, the run
// says why and ends with status 3, and the next run, with the archiver there, describes it.
TEST_F(AreaE2e, MissingArchiverLeavesTheFileForTheNextRun) {
  writeFile(board.area("area1") + "/FOO.ZIP", "described\r\n");
  // Neither directory holds myzip during the first two runs; the script is written to bin only
  // after them.
  const std::string path = "/nowhere:" + board / "bin";
  const std::string noShell = board / "no-shell";
  struct Missing {
    Environment environment;
    std::string why;
  };
  // The first case starts the interpreter, which then fails to find the archiver. The second
  // cannot start the interpreter at all, which gives error 2. Both have to leave the file without
  // an entry.
  for (const Missing& missing :
       {Missing{{{"PATH", path}}, "Archiver myzip not found"},
        Missing{{{"COMSPEC", noShell}}, "DOS Error : 2 starting " + noShell}}) {
    RunResult result = runBoard({"area1"}, "", "ZIP myzip\r\n", missing.environment);
    const std::string error = "Error : " + board.area("area1") +
                              "/FOO.ZIP cannot be entered in FILES.BBS this run: " + missing.why;
    EXPECT_EQ(result.out,
              banner() + crlfLines({board.shown("area1"), "FOO.ZIP      : " + missing.why,
                                    ("Done: 1 area, 0 new entries, 0 dropped, 0 TIC's and 0 DSC's "
                                     "deleted, 0 areas passed over, 1 error")}));
    // Only the end is compared, so other output may stand on standard error before the program's
    // own line.
    EXPECT_TRUE(result.err.ends_with(error + "\n")) << result.err;
    EXPECT_EQ(result.status, 3);
    // An entry such as "No description found" would make the last run skip the file as already
    // listed.
    EXPECT_EQ(stateOf(board.area("area1") + "/FILES.BBS"), "");
  }
  writeFile(board / "bin/myzip", "#!/bin/sh\nexec cp \"$@\"\n");
  // The shell can start the script by name only if it is executable.
  chmod((board / "bin/myzip").c_str(), 0755);
  // The system directories are back in PATH because the script itself has to find cp.
  RunResult result =
      runBoard({"area1"}, "", "ZIP myzip\r\n", {{"PATH", board / "bin:/usr/bin:/bin"}});
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "FOO.ZIP      : Description extracted",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"), "FOO.ZIP      [00] described\r\n");
}

struct Failure {
  const char* title;
  const char* settings;
  // Puts the area into its failing state; it is called when the directory and FOO.ZIP already
  // exist. A plain function pointer takes both readOnlyList and the lambdas, as these capture
  // nothing.
  void (*prepare)(const std::string& area);
  // What the run still shows between the area's line and the error; it is empty where the list
  // fails before any entry is handled.
  std::vector<std::string> screenAfterTheArea;
  const char* error;  // the file in the area, what could not be done to it and why
};

// GoogleTest finds this by argument lookup and names the case by its title; without it a failing
// case would be printed as raw bytes.
void PrintTo(const Failure& failure, std::ostream* out) {
  *out << failure.title;
}

// Adds the parameter through WithParamInterface, because TestWithParam would bring in a second
// ::testing::Test base beside the one from AreaE2e.
class ListFailureE2e : public AreaE2e, public ::testing::WithParamInterface<Failure> {};

// The area is passed over with a line that says why, on standard error too: the list stays as
// it was, no temporary file is left, the second area is handled and the run ends with status 1.
TEST_P(ListFailureE2e, PassesOverTheAreaAndLeavesTheList) {
  testing::makeDirectories(board.area("area1"));
  writeFile(board.area("area1") + "/FOO.ZIP", "");
  GetParam().prepare(board.area("area1"));
  writeFile(board.area("area2") + "/NEW.ZIP", "");
  const std::string listBefore = stateOf(board.area("area1") + "/FILES.BBS");
  // Compared with its state before the run, not with absence, since one case puts a directory
  // under this name on purpose.
  const std::string tempBefore = stateOf(board.area("area1") + "/$KAVREN$.TMP");

  RunResult result = runBoard({"area1", "area2"}, GetParam().settings, "");

  std::vector<std::string> screen{board.shown("area1")};
  screen.insert(screen.end(), GetParam().screenAfterTheArea.begin(),
                GetParam().screenAfterTheArea.end());
  const std::string error = "Error : " + board.area("area1") + "/" + GetParam().error;
  screen.insert(screen.end(), {error, board.shown("area2"), "NEW.ZIP      : No description found"});
  // The totals cover area2 alone: "Deleting missing file 'GONE.ZIP'" may have been shown for
  // area1, yet 0 are dropped because its list was not changed.
  EXPECT_EQ(result.out, banner() + crlfLines(screen) +
                            ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's deleted, 1 "
                             "area passed over, 0 errors\r\n"));
  EXPECT_EQ(result.err, error + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(stateOf(board.area("area1") + "/FILES.BBS"), listBefore);
  EXPECT_EQ(stateOf(board.area("area1") + "/$KAVREN$.TMP"), tempBefore);
  EXPECT_TRUE(exists(board.area("area2") + "/FILES.BBS"));
}

void readOnlyList(const std::string& area) {
  writeFile(area + "/FILES.BBS", "GONE.ZIP  gone\r\nFOO.ZIP  kept\r\n");
  // Mode 0444 keeps an ordinary user from writing, but not root, so these cases need a run without
  // root rights. The directory stays writable and would allow a rename over the list; the run must
  // refuse all the same.
  chmod((area + "/FILES.BBS").c_str(), 0444);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListFailureE2e,
    ::testing::Values(Failure{"ReadOnlyListIsNotRewritten",
                              "KILLMISSED Yes\r\n",
                              readOnlyList,
                              {"Deleting missing file 'GONE.ZIP'"},
                              "FILES.BBS cannot be rewritten: Permission denied"},
                      Failure{"ReadOnlyListIsNotAppended",
                              "",
                              [](const std::string& area) {
                                readOnlyList(area);
                                // Gives the run something to append. KILLMISSED is not set here,
                                // so the list needs no rewriting and the error speaks of
                                // appending, although the line about GONE.ZIP is shown.
                                writeFile(area + "/NEW.ZIP", "");
                              },
                              {"Deleting missing file 'GONE.ZIP'"},
                              "FILES.BBS cannot be appended to: Permission denied"},
                      Failure{"ListThatIsADirectory",
                              "",
                              [](const std::string& area) {
                                testing::makeDirectories(area + "/FILES.BBS");
                              },
                              {},
                              "FILES.BBS cannot be handled: it is not a regular file"},
                      Failure{"TemporaryFileThatCannotBeMade",
                              "KILLMISSED Yes\r\n",
                              [](const std::string& area) {
                                writeFile(area + "/FILES.BBS", "GONE.ZIP  gone\r\n");
                                // The list itself can be written; the dropped GONE.ZIP forces a
                                // rewrite, which fails at its first step because a directory holds
                                // the temporary file's name.
                                testing::makeDirectories(area + "/$KAVREN$.TMP");
                              },
                              {"Deleting missing file 'GONE.ZIP'"},
                              "$KAVREN$.TMP cannot be created: Is a directory"},
                      Failure{"ListThatCannotBeRead",
                              "KILLMISSED Yes\r\n",
                              [](const std::string& area) {
                                // The target is relative to the link's own directory, so the link
                                // leads back to itself and never to a file.
                                std::filesystem::create_symlink("FILES.BBS", area + "/FILES.BBS");
                              },
                              {},
                              "FILES.BBS cannot be handled: it is a link that leads to no file"}),
    [](const auto& info) { return std::string(info.param.title); });

// Every path under the directory, for seeing what a run wrote.
std::set<std::string> tree(const std::string& directory) {
  std::set<std::string> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    paths.insert(entry.path().string());
  }
  return paths;
}

// Each name reaches the archiver whole, in an area whose path holds a blank, and nothing in a
// name runs; the names that no list line can hold get no entry and start nothing.
TEST_F(AreaE2e, HostileNamesRunNothingAndWriteNowhereElse) {
  // If a shell expanded one of the first three names, touch would leave a file RAN. ${IFS}
  // supplies the blank for that command, so the names hold none themselves.
  std::vector<std::string> names = {"$(touch${IFS}RAN).zip", "a;touch${IFS}RAN;.zip",
                                    "`touch${IFS}RAN`.zip", "my file.zip", "plain.zip"};
  // One name for each of the 14 characters, x(.zip to "x .zip"; with the five above they make the
  // 19 new entries.
  for (const char c : std::string("()&'![]#~;{}$ ")) names.push_back(std::string("x") + c + ".zip");
  // A line feed would split the list line, and a double quote would clash with the quotes that the
  // list puts around names with blanks.
  const std::set<std::string> unlisted = {"new\nline.zip", "q'uote\".zip"};
  // The set sorts by byte, which is the order expected on the screen. The names are compared as
  // written: '`' (0x60) comes before 'a' (0x61), but would follow 'A' (0x41).
  std::set<std::string> all(names.begin(), names.end());
  all.insert(unlisted.begin(), unlisted.end());
  testing::makeDirectories(board.area("area 1"));
  for (const auto& name : all)
    writeFile(board.area("area 1") + "/" + name, "about " + name + "\r\n");
  // Takes the interpreter's place through COMSPEC: it notes the command line, which arrives as the
  // second argument, and then passes everything on to sh, so the archivers still run.
  writeFile(board / "calls.sh",
            "#!/bin/sh\nprintf '%s\\n' \"$2\" >> " + board / "calls\nexec sh \"$@\"\n");
  chmod((board / "calls.sh").c_str(), 0755);
  // Taken before runBoard writes the board's lists, which is why the three kavren files appear
  // among the written paths at the end.
  std::set<std::string> before = tree(board.path(""));

  RunResult result = runBoard({"area 1"}, "", "zip cp\r\n", {{"COMSPEC", board / "calls.sh"}});

  std::vector<std::string> screen = {board.shown("area 1")};
  std::string list;
  std::string calls;
  for (const auto& name : all) {
    // The screen shows names in capitals, cut to 12 characters, with '?' for a line feed that
    // would break the line. The list below keeps the name whole and in its own case.
    std::string onScreen = upperCase(name).str().substr(0, 12);
    std::replace(onScreen.begin(), onScreen.end(), '\n', '?');
    const bool listed = unlisted.count(name) == 0;
    screen.push_back(testing::nameColumn(onScreen) + " : " +
                     (listed ? "Description extracted" : "Name cannot be listed"));
    if (!listed) continue;
    // A name with a blank is put in double quotes, one shorter than 12 characters is padded to the
    // column, and a longer one stands as it is.
    const std::string head = name.find(' ') != std::string::npos ? "\"" + name + "\""
                             : name.size() < 12                  ? testing::nameColumn(name)
                                                                 : name;
    list += head + " [00] about " + name + "\r\n";
    std::string quoted = board.area("area 1") + "/" + name;
    // Inside single quotes the shell takes everything literally except the quote itself, so x'.zip
    // has to reach it as 'x'\''.zip'. Each replacement is four characters long; stepping over all
    // four keeps the loop from finding the quotes it has just put in.
    for (std::size_t at = 0; (at = quoted.find('\'', at)) != std::string::npos; at += 4) {
      quoted.replace(at, 1, "'\\''");
    }
    calls += "cp '" + quoted + "' FILE_ID.DIZ > /dev/null\n";
  }
  EXPECT_EQ(result.out,
            banner() + crlfLines(screen) +
                ("Done: 1 area, 19 new entries, 0 dropped, 0 TIC's and 0 DSC's deleted, "
                 "0 areas passed over, 0 errors\r\n"));
  EXPECT_EQ(readFile(board.area("area 1") + "/FILES.BBS"), list);
  // Being equal as a whole shows one command for each listed name, in order, and none for the two
  // that cannot be listed.
  EXPECT_EQ(readFile(board / "calls"), calls);
  std::set<std::string> written;
  for (const auto& path : tree(board.path(""))) {
    if (before.count(path) == 0) written.insert(path);
  }
  // Besides the board's own lists, which the test wrote: the archiver's directory went with it.
  EXPECT_EQ(written, (std::set<std::string>{board.area("area 1") + "/FILES.BBS", board / "calls",
                                            board / "kavren.ARC", board / "kavren.CFG",
                                            board / "kavren.LST"}));
}

TEST_F(AreaE2e, HostileListKeepsEveryByteOfItsKeptEntries) {
  // The length 11 carries the string past its NUL: eight characters of "FOO.ZIP " and three bytes.
  // The lone line feed must not end its line, or "line feed" would start an entry of its own.
  const std::string kept = std::string("FOO.ZIP \0\x80\xfe", 11) + std::string(100000, 'x') +
                           "\r\n  lone\nline feed\r\n  \x1b[2J\r\n";
  // GONE.ZIP goes together with its indented line, while the second FOO.ZIP stays. The list ends
  // at the 0x1a byte: the NEW.ZIP behind it is not seen, so the file gets a new entry.
  writeFile(board.area("area1") + "/FILES.BBS",
            kept + "GONE.ZIP  gone\r\n  with it\r\nFOO.ZIP again\r\n\x1aNEW.ZIP hidden\r\n");
  writeFile(board.area("area1") + "/FOO.ZIP", "");
  writeFile(board.area("area1") + "/NEW.ZIP", "");

  RunResult result = runBoard({"area1"}, "KILLMISSED Yes\r\n", "");

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "Deleting missing file 'GONE.ZIP'",
                                  "FOO.ZIP      : Already in FILES.BBS, skipped",
                                  "NEW.ZIP      : No description found",
                                  ("Done: 1 area, 1 new entry, 1 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  // Too long to show when it differs.
  EXPECT_TRUE(readFile(board.area("area1") + "/FILES.BBS") ==
              kept + "FOO.ZIP again\r\nNEW.ZIP      [00] No description found\r\n");
}

TEST_F(AreaE2e, HugeOrBinaryDescriptionsAndFailingArchivers) {
  std::string binary;
  // 251 is prime and does not divide 7919, so the bytes run through all values from 0 to 250,
  // among them CR, LF, NUL and 0x1a. The product passes 32 bits from i = 542363 on and wraps,
  // which is defined for unsigned.
  for (unsigned i = 0; i < 3 * 1024 * 1024; ++i)
    binary.push_back(static_cast<char>((i * 7919u) % 251));
  writeFile(board.area("area1") + "/BIN.ZIP", binary);
  writeFile(board.area("area1") + "/HUGE.ZIP", std::string(std::size_t{4} << 20, 'h'));
  writeFile(board.area("area1") + "/FAIL.ARJ", "");
  writeFile(board.area("area1") + "/NONE.RAR", "");

  // false fails and ':' succeeds without making a file. Both count as no description and leave the
  // status at 0, unlike an archiver that cannot be found.
  RunResult result =
      runBoard({"area1"}, "MAXDESCRIPTIONLINES 3\r\n", "ZIP cp\r\nARJ false\r\nRAR :\r\n");

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "BIN.ZIP      : Description extracted",
                                  "FAIL.ARJ     : No description found",
                                  "HUGE.ZIP     : Description extracted",
                                  "NONE.RAR     : No description found",
                                  ("Done: 1 area, 4 new entries, 0 dropped, 0 TIC's and 0 DSC's "
                                   "deleted, 0 areas passed over, 0 errors")}));
  const std::string list = readFile(board.area("area1") + "/FILES.BBS");
  const std::string rest =
      "FAIL.ARJ     [00] No description found\r\n"
      "HUGE.ZIP     [00] " +
      std::string(255, 'h') +
      "\r\n"
      "NONE.RAR     [00] No description found\r\n";
  // The substr below subtracts the size of the rest, so the test must stop here if the list does
  // not end with it. Only the size is printed, as the list holds binary text.
  ASSERT_TRUE(list.starts_with("BIN.ZIP      [00] ") && list.ends_with(rest)) << list.size();
  // The binary entry: at most three lines, none holding a line break of its own.
  const std::string entry = list.substr(0, list.size() - rest.size());
  std::size_t lines = 0;
  for (std::size_t at = 0; at < entry.size(); ++lines) {
    std::size_t end = entry.find("\r\n", at);
    // Must stop the test: with npos, end + 2 would wrap round to 1 and the loop would start over
    // without end.
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(entry.substr(at, end - at).find_first_of("\r\n\x1a"), std::string::npos);
    at = end + 2;
  }
  EXPECT_LE(lines, 3u);
}

}  // namespace
}  // namespace kavren
