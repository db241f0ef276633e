// Drives, current directories and case-insensitive resolution, on real directories.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "host/host_state.h"
#include "host/directory_listing.h"
#include "host/paths.h"
#include "host/process.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::HostState;
using testing::ScratchDir;
using testing::workingDirectory;
using testing::writeFile;

// Drives are numbered from 0 for A, so C is 2 and D is 3.
constexpr int driveC = 'C' - 'A';
constexpr int driveD = 'D' - 'A';

std::string backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

TEST(CaseResolution, ExactSpellingWinsElseFirstInByteOrderElseAsWritten) {
  ScratchDir dir;
  writeFile(dir / "Area/fOO.txt", "");
  writeFile(dir / "Area/Foo.txt", "");
  writeFile(dir / "Area/foo.TXT", "");
  EXPECT_EQ(hostPath(dir / "AREA/foo.TXT"), dir / "Area/foo.TXT");
  // No entry is spelled FOO.TXT. Capital F sorts before small f, so Foo.txt comes ahead of fOO.txt
  // and foo.TXT.
  EXPECT_EQ(hostPath(dir / "area/FOO.TXT"), dir / "Area/Foo.txt");
  // A name that is not found stays as written, but the directory above it still takes its spelling
  // on disk, so a new file lands in the existing Area and not beside it.
  EXPECT_EQ(hostPath(dir / "AREA\\NEW.TXT"), dir / "Area/NEW.TXT");
  EXPECT_EQ(hostPath(dir / "NONE\\Foo.txt"), dir / "NONE/Foo.txt");
}

TEST(CaseResolution, SeesEntriesMadeAfterAnEarlierLookup) {
  ScratchDir dir;
  testing::makeDirectories(dir / "settled");
  testing::makeDirectories(dir / "fresh");
  // One directory unchanged for long, one changed just now: both must show a new file.
  timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "settled").c_str(), longAgo, 0), 0);
  for (const char* area : {"settled", "fresh"}) {
    std::string base = dir / area;
    // The name does not exist yet and comes back as written. This lookup also reads the directory
    // before the file is made, so that anything remembered from it would be out of date for the
    // next one.
    EXPECT_EQ(hostPath(base + "/FILE_ID.DIZ"), base + "/FILE_ID.DIZ");
    writeFile(base + "/file_id.diz", "");
    EXPECT_EQ(hostPath(base + "/FILE_ID.DIZ"), base + "/file_id.diz") << area;
  }
}

// An archiver may write files and then set the directory's time back, as restoring one does.
TEST(CaseResolution, SeesEntriesThatACommandMadeUnderAnUnchangedTime) {
  ScratchDir dir;
  testing::makeDirectories(dir / "area");
  timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "area").c_str(), longAgo, 0), 0);
  const std::string wanted = dir / "area/FILE_ID.DIZ";
  // The listing, the search and the lookup all see the directory without the file, so that
  // whatever is kept of it predates the command.
  DirectoryListing::read(dir / "area");
  EXPECT_TRUE(search(wanted, SearchMask::files).empty());
  EXPECT_EQ(hostPath(wanted), wanted);
  // The second touch puts the directory's modification time back to the value it had at those
  // readings, so that time alone cannot show that a file was added.
  EXPECT_TRUE(runCommand("/bin/sh", " /c cd " + (dir / "area") +
                                        " && touch file_id.diz && touch -d @1000000000 . > nul"));
  EXPECT_EQ(hostPath(wanted), dir / "area/file_id.diz");
  EXPECT_EQ(search(wanted, SearchMask::files).size(), 1u);
}

TEST(Paths, DotsAndBothSeparators) {
  ScratchDir dir;
  writeFile(dir / "a/b.txt", "");
  // The dot and the doubled slash drop out and ".." takes back the first "a", which leaves
  // a/B.TXT, found as a/b.txt.
  EXPECT_EQ(hostPath(dir.path() + "\\a\\.\\..\\a//B.TXT"), dir / "a/b.txt");
  EXPECT_EQ(hostPath("/.."), "/");
}

class Drives : public ::testing::Test {
 protected:
  // The variables are set before startIn, which is what reads the drive map again. E is unset so
  // that the caller's environment cannot map it: tests here use it as a drive that does not exist.
  void SetUp() override {
    for (const char* sub : {"c/tmp/sub", "d/bbs/area", "other"})
      testing::makeDirectories(dir / sub);
    state.set("KAVREN_DRIVE_C", dir / "c");
    state.set("KAVREN_DRIVE_D", dir / "d");
    state.unset("KAVREN_DRIVE_E");
    state.startIn(dir / "d/bbs");
  }

  // Members end in reverse order, so the state moves the process back out of the scratch directory
  // before that one ends. Keep dir declared first.
  ScratchDir dir;
  HostState state;
};

TEST_F(Drives, StartOnTheDriveWithTheLongestRoot) {
  state.set("KAVREN_DRIVE_E", dir / "d/bbs");
  state.startIn(dir / "d/bbs/area");
  // The roots of D and E both hold d/bbs/area. The longer one wins, so the current directory is
  // "area" and not "bbs\area"; from d itself, below, only D's root fits.
  EXPECT_EQ(currentDrive(), 'E' - 'A');
  EXPECT_EQ(currentDirectory(), "area");
  state.startIn(dir / "d");
  EXPECT_EQ(currentDrive(), driveD);
  EXPECT_EQ(currentDirectory(), "");
}

TEST_F(Drives, NoDriveWhenNoRootHoldsTheWorkingDirectory) {
  state.startIn(dir / "other");
  EXPECT_EQ(currentDrive(), noDrive);
  // Without a drive the current directory counts from the host's root. The DOS form has no leading
  // separator, so substr drops the slash.
  EXPECT_EQ(currentDirectory().str(), backslashed((dir / "other").substr(1)));
  EXPECT_EQ(hostPath("\\x"), "/x");
  selectDrive(driveD);
  EXPECT_EQ(currentDrive(), driveD);
  EXPECT_EQ(workingDirectory(), dir / "d");
  // The run's return to where it started.
  selectDrive(noDrive);
  EXPECT_EQ(currentDrive(), noDrive);
  EXPECT_EQ(workingDirectory(), dir / "other");
}

TEST_F(Drives, PathsFromRootsAndCurrentDirectories) {
  changeDirectory("C:\\TMP");
  EXPECT_EQ(hostPath("FILE"), dir / "d/bbs/FILE");
  EXPECT_EQ(hostPath("\\BBS"), dir / "d/bbs");
  // A drive letter without a separator after it starts from that drive's own current directory,
  // which the first line set to C:\TMP while D stayed current.
  EXPECT_EQ(hostPath("c:sub"), dir / "c/tmp/sub");
  EXPECT_EQ(hostPath("C:\\"), dir / "c");
  EXPECT_EQ(hostPath("C:/TMP/.."), dir / "c");
  EXPECT_EQ(hostPath(dir / "other"), dir / "other");
  // An unmapped drive gives an empty path, not one relative to some other place.
  EXPECT_EQ(hostPath("E:\\FILE"), "");
}

// The system reads a path only up to a NUL byte: "..<NUL>x" is "..", and stays on the drive.
TEST_F(Drives, PathsEndAtANulByte) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after the NUL in the string; a plain literal would end there and
  // these cases would test nothing.
  EXPECT_EQ(hostPath("D:\\..\0x"s), dir / "d");
  // Were the part after the NUL read, its ".." parts would lead out of TMP.
  EXPECT_EQ(hostPath("C:\\TMP\0\\..\\..\\ETC"s), dir / "c/tmp");
  EXPECT_EQ(hostPath("\0"s), dir / "d/bbs");
}

TEST_F(Drives, OtherDriveOnlyRecordsItsDirectoryUntilSelected) {
  changeDirectory("C:\\TMP");
  EXPECT_EQ(currentDrive(), driveD);
  EXPECT_EQ(workingDirectory(), dir / "d/bbs");
  selectDrive(driveC);
  EXPECT_EQ(currentDrive(), driveC);
  // The directory is recorded as it is spelled on disk, not as TMP was typed.
  EXPECT_EQ(currentDirectory(), "tmp");
  EXPECT_EQ(workingDirectory(), dir / "c/tmp");
  // The saved place comes back as the run's return does it.
  selectDrive(driveD);
  changeDirectory("\\bbs");
  EXPECT_EQ(workingDirectory(), dir / "d/bbs");
  EXPECT_EQ(currentDirectory(), "bbs");
}

TEST_F(Drives, CurrentDriveChangesMoveTheProcess) {
  changeDirectory("AREA");
  EXPECT_EQ(currentDirectory(), "bbs\\area");
  EXPECT_EQ(workingDirectory(), dir / "d/bbs/area");
  changeDirectory("..\\..");
  EXPECT_EQ(currentDirectory(), "");
  EXPECT_EQ(workingDirectory(), dir / "d");
}

TEST_F(Drives, NothingChangesForAMissingDirectoryOrDrive) {
  changeDirectory("MISSING");
  changeDirectory("E:\\");
  changeDirectory("C:\\NONE");
  selectDrive('E' - 'A');
  // The difference is 34, beyond the 25 of Z.
  selectDrive('c' - 'A');  // a lower-case letter names no drive
  EXPECT_EQ(currentDrive(), driveD);
  EXPECT_EQ(currentDirectory(), "bbs");
  EXPECT_EQ(workingDirectory(), dir / "d/bbs");
  selectDrive(driveC);
  // C is still at its root: had the refused C:\NONE been recorded, it would show here.
  EXPECT_EQ(currentDirectory(), "");
}

TEST_F(Drives, HostPathMovesToTheDriveHoldingIt) {
  // A host path names no drive, so the one whose root holds it is selected as well, unlike C:\TMP,
  // which leaves D current.
  changeDirectory(dir / "c/tmp");
  EXPECT_EQ(currentDrive(), driveC);
  EXPECT_EQ(currentDirectory(), "tmp");
  EXPECT_EQ(workingDirectory(), dir / "c/tmp");
}

TEST_F(Drives, DriveCIsTheHostRootUnlessMapped) {
  state.unset("KAVREN_DRIVE_C");
  state.startIn(dir / "other");
  // With C at "/", every directory lies on some drive; the same start gives noDrive while C is
  // mapped elsewhere.
  EXPECT_EQ(currentDrive(), driveC);
  EXPECT_EQ(hostPath("C:\\"), "/");
}

// In single quotes the shell reads every byte of a name as itself; the shell itself shows it.
TEST(CommandSyntax, EveryNameReachesTheShellAsOneArgument) {
  ScratchDir dir;
  for (std::string name :
       {std::string("a b"), std::string("rob's"), std::string("''"),
        std::string("$(x)`y`;&|<>*?[]{}()!#~\"\\\t\n%"), std::string("caf\xE9")}) {
    EXPECT_FALSE(holdsCommandSyntax("/files/" + name)) << name;
    // printf adds no newline, so the file must equal the name byte for byte. The last redirection
    // belongs to the empty command after the semicolon and leaves printf's own alone.
    const std::string text = " /c printf %s " + commandArgument(name) + " >" +
                             commandArgument(dir / "out") + "; : > nul";
    EXPECT_TRUE(runCommand("/bin/sh", text));
    EXPECT_EQ(testing::readFile(dir / "out"), name);
  }
  // The length is given because the constructor would otherwise stop at the NUL. No quoting can
  // carry that byte, since an argument ends at it.
  EXPECT_TRUE(holdsCommandSyntax(std::string("/files/a\0b", 10)));
}

}  // namespace
}  // namespace kavren::host
