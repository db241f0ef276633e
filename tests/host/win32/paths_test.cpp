// Drives and their current directories on Windows, kept by the system: another drive's
// directory changes without leaving the current drive, and selecting a drive returns to it.
// The second drive is named by KAVREN_TEST_SECOND_DRIVE (a root such as "D:\").

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/paths.h"
#include "host/runtime.h"
#include "host/win32/test_support.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::backslashed;
using testing::ScratchDir;

// Puts the working directory back when a test ends.
class Win32Drives : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* second = std::getenv("KAVREN_TEST_SECOND_DRIVE");
    if (second == nullptr || *second == '\0') {
      GTEST_SKIP() << "KAVREN_TEST_SECOND_DRIVE names no second drive";
    }
    other = std::string(1, second[0]) + ":";
    otherDrive = upperCase(second[0]) - 'A';
    char directory[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, directory);
    saved = directory;
    elsewhere = home.path().substr(home.path().find_last_of("\\/") + 1);
    testing::makeDirectories(other + "\\" + elsewhere);
    ASSERT_NE(SetCurrentDirectoryA(home.path().c_str()), 0);
  }
  void TearDown() override {
    if (saved.empty()) return;
    SetCurrentDirectoryA(saved.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(other + "\\" + elsewhere, ignored);
  }

  std::string other;
  int otherDrive = noDrive;
  std::string saved;
  ScratchDir home;
  std::string elsewhere;  // a directory of the second drive's root, named as home is
};

TEST_F(Win32Drives, EachDriveKeepsItsOwnCurrentDirectory) {
  const std::string homeDrive = home.path().substr(0, 2);
  const int start = currentDrive();
  EXPECT_EQ(start, upperCase(homeDrive[0]) - 'A');
  EXPECT_EQ(Text(backslashed(home.path().substr(3))), currentDirectory());

  changeDirectory(other + "\\" + elsewhere);
  EXPECT_EQ(currentDrive(), start);
  EXPECT_EQ(currentDirectory(), Text(backslashed(home.path().substr(3))));
  EXPECT_EQ(hostPath(other + "FILE_ID.DIZ"), other + "\\" + elsewhere + "\\FILE_ID.DIZ");

  selectDrive(otherDrive);
  EXPECT_EQ(currentDrive(), otherDrive);
  EXPECT_EQ(currentDirectory(), Text(elsewhere));
  EXPECT_EQ(hostPath("\\AREA/FILES.BBS"), other + "\\AREA\\FILES.BBS");

  selectDrive(start);
  EXPECT_EQ(currentDirectory(), Text(backslashed(home.path().substr(3))));
}

TEST_F(Win32Drives, AnUnmappedDriveLeadsNowhere) {
  const DWORD drives = GetLogicalDrives();
  int unmapped = 25;
  while (unmapped >= 0 && ((drives >> unmapped) & 1) != 0) --unmapped;
  ASSERT_GE(unmapped, 0);
  const std::string letter(1, static_cast<char>('A' + unmapped));
  const int start = currentDrive();
  EXPECT_EQ(hostPath(letter + ":\\FILES.BBS"), "");
  selectDrive(unmapped);
  changeDirectory(letter + ":\\");
  EXPECT_EQ(currentDrive(), start);
  EXPECT_EQ(currentDirectory(), Text(backslashed(home.path().substr(3))));
}

}  // namespace
}  // namespace kavren::host
