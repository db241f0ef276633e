// Runs kavren.exe under wine on a scratch board, beside the Linux kavren on a board alike, and
// compares the screen and the resulting lists byte for byte: an archiver run through cmd.exe
// from a TEMP directory on another drive, a list stored in lower case, names with characters that
// cmd.exe reads as syntax (in double quotes only % is), and a read-only list that ends the run.
// Skipped unless KAVREN_WINDOWS_EXE names kavren.exe and WINEPREFIX a wine prefix
// (scripts/windows.sh sets both).

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/scratch.h"

namespace kavren {
namespace {

namespace fs = std::filesystem;
using testing::banner;
using testing::crlfLines;
using testing::readFile;
using testing::RunResult;
using testing::writeFile;

// Wine's drive Z: is the host's root.
std::string onDriveZ(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// A board: the program beside its settings, two areas, the run started in work/. Its archiver
// copies the "archive", which holds the description, to FILE_ID.DIZ.
struct Board {
  Board() {
    testing::makeDirectories(scratch / "work");
    testing::makeDirectories(scratch / "temp");
    writeFile(scratch / "kavren.CFG", "KILLMISSED Yes\r\n");
    writeFile(area("area1") + "/files.bbs", "BAR.TXT   A text\r\nGONE.ZIP  Gone\r\n");
    writeFile(area("area1") + "/bar.txt", "text\r\n");
    writeFile(area("area1") + "/.hidden.zip", "never listed\r\n");
    for (const char* name : {"foo.zip", "a&b.zip", "a%b.zip"}) {
      writeFile(area("area1") + "/" + name, "Foo utility\r\n\r\n  version 1.0\r\n");
    }
    writeFile(area("area2") + "/FILES.BBS", "OLD.ZIP   Old\r\n");
    writeFile(area("area2") + "/NEW.ZIP", "");
    chmod((area("area2") + "/FILES.BBS").c_str(), 0444);
  }
  std::string area(const std::string& name) const { return scratch / name; }

  testing::ScratchDir scratch;
};

const std::string extracted =
    "foo.zip      [00] Foo utility\r\n" + std::string(36, ' ') + "  version 1.0\r\n";

// What both builds print, the areas as the area list names them, up to the line that says why
// the read-only list of area2 ends the run.
std::string screen(const std::string& area1, const std::string& area2,
                   const std::string& perCentFile, const std::string& error) {
  return banner() +
         crlfLines(
             {"Processing directory " + upperCase(area1).str(), "Deleting missing file 'GONE.ZIP'",
              "A%B.ZIP      : " + perCentFile, "A&B.ZIP      : Description extracted",
              "BAR.TXT      : Already in FILES.BBS, skipped",
              "FOO.ZIP      : Description extracted",
              "Processing directory " + upperCase(area2).str(), "Deleting missing file 'OLD.ZIP'",
              error,
              testing::summaryLine({.areas = 1, .entries = 3, .dropped = 1, .passedOver = 1})});
}

std::string rewriteRefused(const std::string& list) {
  return "Error : " + list + " cannot be rewritten: Permission denied";
}

class WindowsE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (exe.empty() || prefix.empty()) {
      GTEST_SKIP() << "KAVREN_WINDOWS_EXE and WINEPREFIX name no kavren.exe under wine";
    }
    // A drive an earlier run left behind is made anew.
    fs::remove(drive);
    fs::create_directory_symlink(windows.scratch / "temp", drive);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove(drive, ignored);
  }

  const std::string exe = variable("KAVREN_WINDOWS_EXE");
  const std::string prefix = variable("WINEPREFIX");
  const std::string drive = prefix + "/dosdevices/t:";
  Board windows;
};

TEST_F(WindowsE2e, BoardRunAgreesWithTheLinuxBuildSaveForCmdSyntax) {
  writeFile(windows.scratch / "diz.cmd", "@type %1 > %2\r\n");
  writeFile(windows.scratch / "kavren.ARC",
            "ZIP " + onDriveZ(windows.scratch / "diz.cmd") + "\r\n");
  writeFile(windows.scratch / "kavren.LST",
            onDriveZ(windows.area("area1")) + "\r\n" + onDriveZ(windows.area("area2")) + "\r\n");
  fs::copy_file(exe, windows.scratch / "kavren.exe");
  // The batch line of a board: TEMP set on another drive, then the program.
  RunResult windowsRun =
      testing::run("/usr/bin/env",
                   {.workingDirectory = windows.scratch / "work",
                    .environment = {{"WINEPREFIX", prefix}, {"WINEDEBUG", "-all"}},
                    .argv0 = "env",
                    .arguments = {"wine", "cmd", "/c",
                                  "set TEMP=T:\\&&" + onDriveZ(windows.scratch / "kavren.exe")}});

  Board posix;
  writeFile(posix.scratch / "diz.sh", "cat \"$1\" > \"$2\"\n");
  writeFile(posix.scratch / "kavren.ARC", "ZIP sh " + posix.scratch / "diz.sh" + "\r\n");
  writeFile(posix.scratch / "kavren.LST",
            posix.area("area1") + "\r\n" + posix.area("area2") + "\r\n");
  fs::create_symlink(testing::kavrenExe(), posix.scratch / "kavren");
  RunResult posixRun =
      testing::run(testing::kavrenExe(),
                   {.workingDirectory = posix.scratch / "work",
                    .environment = {{"COMSPEC", std::nullopt}, {"TEMP", posix.scratch / "temp"}},
                    .argv0 = posix.scratch / "kavren"});

  // cmd.exe expands % also in double quotes; a POSIX shell reads nothing in single quotes.
  const std::string windowsError =
      rewriteRefused(upperCase(onDriveZ(windows.area("area2"))).str() + "\\FILES.BBS");
  const std::string posixError = rewriteRefused(posix.area("area2") + "/FILES.BBS");
  EXPECT_EQ(windowsRun.out, screen(onDriveZ(windows.area("area1")), onDriveZ(windows.area("area2")),
                                   "No description found", windowsError));
  EXPECT_EQ(posixRun.out,
            screen(posix.area("area1"), posix.area("area2"), "Description extracted", posixError));
  EXPECT_EQ(windowsRun.err, windowsError + "\n");
  EXPECT_EQ(windowsRun.status, 1);
  EXPECT_EQ(posixRun.status, 1);

  // Both enter the names as they stand on disk.
  const std::string described =
      "a&b.zip      [00] Foo utility\r\n" + std::string(36, ' ') + "  version 1.0\r\n";
  EXPECT_EQ(
      readFile(windows.area("area1") + "/files.bbs"),
      "BAR.TXT   A text\r\na%b.zip      [00] No description found\r\n" + described + extracted);
  EXPECT_EQ(readFile(posix.area("area1") + "/files.bbs"),
            "BAR.TXT   A text\r\na%b.zip      [00] Foo utility\r\n" + std::string(36, ' ') +
                "  version 1.0\r\n" + described + extracted);
  for (const Board* board : {&windows, &posix}) {
    EXPECT_EQ(readFile(board->area("area2") + "/FILES.BBS"), "OLD.ZIP   Old\r\n");
    EXPECT_FALSE(testing::exists(board->area("area2") + "/$KAVREN$.TMP"));
    // The archivers ran in directories of their own under TEMP, which went with all they held.
    EXPECT_TRUE(std::filesystem::is_empty(board->scratch / "temp"));
    EXPECT_FALSE(testing::exists(board->scratch / "work/FILE_ID.DIZ"));
  }
}

}  // namespace
}  // namespace kavren
