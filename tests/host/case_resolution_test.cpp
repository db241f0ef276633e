// Case resolution and searches see a directory as it is now, also one changed within a coarse
// file system's timestamp grain; among spellings of one name, the one as written wins.

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/directory_listing.h"
#include "host/paths.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::ScratchDir;
using testing::writeFile;

// Sets the directory's modification time.
void setTime(const std::string& directory, std::time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, directory.c_str(), times, 0), 0);
}

// On a file system of coarse timestamps a change within the grain leaves the directory's time
// as it was: a time a minute ahead stays within the grain however slow the test runs, and is
// set again after each change.
class ChangedWithinTheGrain : public ::testing::Test {
 protected:
  ChangedWithinTheGrain() : area(dir / "area"), soon(std::time(nullptr) + 60) {}

  ScratchDir dir;
  const std::string area;
  const std::time_t soon;
};

TEST_F(ChangedWithinTheGrain, CaseResolutionReadsTheDirectoryAgain) {
  writeFile(area + "/Foo.txt", "");
  setTime(area, soon);
  EXPECT_EQ(hostPath(area + "/FOO.TXT"), area + "/Foo.txt");

  ASSERT_EQ(std::rename((area + "/Foo.txt").c_str(), (area + "/fOO.txt").c_str()), 0);
  setTime(area, soon);
  EXPECT_EQ(hostPath(area + "/FOO.TXT"), area + "/fOO.txt");
}

TEST_F(ChangedWithinTheGrain, SearchReadsTheDirectoryAgain) {
  writeFile(area + "/A.ZIP", "");
  setTime(area, soon);
  EXPECT_EQ(search(area + "/*.*", SearchMask::files).size(), 1u);

  writeFile(area + "/B.ZIP", "");
  setTime(area, soon);
  EXPECT_EQ(search(area + "/*.*", SearchMask::files).size(), 2u);
}

// A spelling is taken as written where it stands so, else as the first in byte order of those
// equal to it ignoring case, else as written.
TEST(CaseResolution, SpellingIsAsWrittenElseTheFirstInByteOrder) {
  ScratchDir dir;
  for (const char* name : {"FOO.TXT", "Foo.txt", "foo.TXT"}) {
    writeFile(dir / "area/" + name, "");
  }
  const std::pair<const char*, const char*> cases[] = {
      {"fOO.TXT", "FOO.TXT"}, {"foo.TXT", "foo.TXT"}, {"Foo.txt", "Foo.txt"},
      {"FOO.TXT", "FOO.TXT"}, {"foo.txt", "FOO.TXT"}, {"BAR.TXT", "BAR.TXT"}};
  // Upper-cased above the area, so that the whole path is never found as written at once.
  for (const auto& [written, found] : cases) {
    EXPECT_EQ(hostPath(dir / "AREA/" + written), dir / "area/" + found) << written;
  }
}

// A directory unchanged for long is read once for the names resolved in it; a change to it
// shows in its status, even one that leaves its time stamp long past, and it is read again.
TEST(CaseResolution, DirectoryChangedLongAgoIsReadAgain) {
  ScratchDir dir;
  const std::string area = dir / "area";
  writeFile(area + "/Foo.txt", "");
  writeFile(area + "/Bar.txt", "");
  setTime(area, 1000000000);
  EXPECT_EQ(hostPath(dir / "AREA/FOO.TXT"), area + "/Foo.txt");
  EXPECT_EQ(hostPath(dir / "AREA/BAR.TXT"), area + "/Bar.txt");

  ASSERT_EQ(std::rename((area + "/Foo.txt").c_str(), (area + "/fOO.txt").c_str()), 0);
  setTime(area, 1000000000);
  EXPECT_EQ(hostPath(dir / "AREA/FOO.TXT"), area + "/fOO.txt");
}

// A directory that paths were resolved in and that is then renamed to another spelling is found
// again under its new one.
TEST(CaseResolution, RenamedDirectoryIsResolvedAgain) {
  ScratchDir dir;
  writeFile(dir / "Area/FILE.TXT", "");
  EXPECT_EQ(hostPath(dir / "AREA/FILE.TXT"), dir / "Area/FILE.TXT");

  ASSERT_EQ(std::rename((dir / "Area").c_str(), (dir / "area").c_str()), 0);
  EXPECT_EQ(hostPath(dir / "AREA/FILE.TXT"), dir / "area/FILE.TXT");
}

}  // namespace
}  // namespace kavren::host
