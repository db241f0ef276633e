// The command line as a sysop types it: every argument that is not a known option is refused
// before anything is read or written, the short forms answer as the long ones, and --config
// names the settings file, the lists being looked for beside it under its name.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/command_line.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::RunResult;
using testing::writeFile;

// Gives every test its own scratch board with two rival sets of companion files that lead to
// different results for the same area, so that what a run prints or leaves in FILES.BBS tells
// which set it read. SetUp writes both sets before each test, and run starts the executable under
// test with the given arguments. The tests compare complete output and exit status, and where
// nothing may be written they compare snapshots of the scratch directory taken before and after.
class SettingsOptionE2e : public ::testing::TestWithParam<std::string> {
 protected:
  // The files beside the program's link keep GONE.ZIP's entry and give NEW.TXT the default
  // description; those of etc/board.cfg drop the one and describe the other by an archiver.
  void SetUp() override {
    board_.writeSettings("LOGMISSED No\r\n");
    board_.writeAreaList(board_.path("area") + "\r\n");
    board_.writeArchivers("");
    writeFile(board_.path("etc/board.cfg"), "KILLMISSED Yes\r\n");
    writeFile(board_.path("etc/board.lst"), board_.path("area") + "\r\n");
    // The archiver is a shell command that leaves a FILE_ID.DIZ, so the description can come only
    // from this list and not from the empty one beside the link.
    writeFile(board_.path("etc/board.arc"), "TXT sh -c 'echo Described >FILE_ID.DIZ'\r\n");
    writeFile(board_.path("area/FILES.BBS"), "GONE.ZIP     [00] Gone since\r\n");
    writeFile(board_.path("area/NEW.TXT"), "new\r\n");
  }

  // From the scratch directory, where relative paths start.
  RunResult run(const std::vector<std::string>& arguments) const {
    return board_.run({.arguments = arguments});
  }

  std::string name() const { return std::filesystem::path(GetParam()).filename().string(); }

  testing::ScratchBoard board_{{.executable = GetParam(), .board = "board", .start = ""}};
};

TEST_P(SettingsOptionE2e, RefusedCommandLinesReadAndWriteNothing) {
  // The expected usage comes from the program's own usageText, so a change of its wording needs no
  // change here; what is checked is that it follows the message and carries the executable's name.
  const std::string usage = usageText(name());
  const std::string prefix = name() + ": ";
  // Mistakes in the arguments themselves are answered with the usage, while a settings file that
  // cannot be found gets one line without it. That line shows a relative name completed from the
  // start directory, and a directory given as the file counts as not found.
  const struct {
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {{"check"}, prefix + "unknown argument 'check'\n" + usage},
      {{"dry-run"}, prefix + "unknown argument 'dry-run'\n" + usage},
      {{"--check", "now"}, prefix + "unknown argument 'now'\n" + usage},
      {{"-x"}, prefix + "unknown argument '-x'\n" + usage},
      {{"-n", "--dry-run"}, prefix + "-n and --dry-run cannot go together\n" + usage},
      {{"--config"}, prefix + "--config needs a file name\n" + usage},
      {{"--config", "etc/none.cfg"},
       prefix + "settings file " + board_.path("etc/none.cfg") + " not found\n"},
      {{"--check", "--config=" + board_.path("etc")},
       prefix + "settings file " + board_.path("etc") + " not found\n"},
  };
  const auto before = testing::snapshot(board_.path(""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    RunResult result = run(c.arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
    // Status 2 keeps a refused command line apart from status 1, which --check gives when it finds
    // mistakes.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(testing::snapshot(board_.path("")), before);
  }
}

TEST_P(SettingsOptionE2e, ShortFormsAnswerAsTheLongOnes) {
  // The -n pair can agree only if the first preview leaves the board as it was, since the second
  // one reads the same files.
  const auto before = testing::snapshot(board_.path(""));
  for (const auto& [shortForm, longForm] :
       {std::pair{"-h", "--help"}, std::pair{"-V", "--version"}, std::pair{"-n", "--dry-run"}}) {
    SCOPED_TRACE(shortForm);
    RunResult typed = run({shortForm});
    RunResult spelt = run({longForm});
    EXPECT_EQ(typed.out, spelt.out);
    EXPECT_EQ(typed.err, spelt.err);
    EXPECT_EQ(typed.status, spelt.status);
    // Without this, two forms that both print nothing would pass as equal.
    EXPECT_NE(typed.out, "");
  }
  EXPECT_EQ(testing::snapshot(board_.path("")), before);
}

TEST_P(SettingsOptionE2e, ARunReadsTheSettingsFileNamedAndTheListsBesideIt) {
  RunResult result = run({"--config", "etc/board.cfg"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
  // With the files beside the link, GONE.ZIP would have stayed and NEW.TXT would have the default
  // description. The name is padded to 12 characters and followed by a space, so the 7 of NEW.TXT
  // are followed by 6 spaces.
  EXPECT_EQ(testing::readFile(board_.path("area/FILES.BBS")), "NEW.TXT      [00] Described\r\n");
}

TEST_P(SettingsOptionE2e, CheckSaysWhichFilesItRead) {
  const std::string namedByOption =
      "Settings file named by --config; the lists are looked for beside it under its name";
  // The list names replace just the last extension of the settings file's name: my.board.conf
  // gives my.board.lst, and nightly, having none, gives nightly.lst.
  const struct {
    std::vector<std::string> arguments;
    std::string settings;
    std::string text;
    std::string areaList;
    std::string arcList;
  } cases[] = {
      {{"--config", "etc/check.cfg"}, "etc/check.cfg", "", "etc/check.lst", "etc/check.arc"},
      {{"--config=" + board_.path("etc/nightly")},
       "etc/nightly",
       "",
       "etc/nightly.lst",
       "etc/nightly.arc"},
      // A bare list name is taken from the settings file's directory.
      {{"--check", "--config", board_.path("etc/my.board.conf")},
       "etc/my.board.conf",
       "ARCLIST other.arc\r\n",
       "etc/my.board.lst",
       "etc/other.arc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    writeFile(board_.path(c.settings), c.text);
    writeFile(board_.path(c.areaList), board_.path("area") + "\r\n");
    writeFile(board_.path(c.arcList), "");
    std::vector<std::string> arguments = c.arguments;
    // Appended here, --check comes after --config, while the last case puts it first, so both
    // orders are tried.
    if (arguments.front() != "--check") arguments.emplace_back("--check");
    RunResult result = run(arguments);
    // The archiver list is empty, and no COMSPEC line is expected then.
    EXPECT_EQ(
        result.out,
        testing::crlfLines({namedByOption, "Settings file: " + board_.path(c.settings),
                            "Area list: " + board_.path(c.areaList),
                            "Archiver list: " + board_.path(c.arcList),
                            "TEMP not set: the archivers work in the directory the run starts in",
                            "Drive map: none, drive C: is the host's root"}));
    EXPECT_EQ(result.status, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, SettingsOptionE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // The test name is taken from the position in Values, so the order
                           // there has to agree with executableName; the parameter itself is a
                           // path, which gtest does not accept as a name.
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
