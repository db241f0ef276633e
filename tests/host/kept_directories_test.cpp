// The directories kept for case resolution: a reading is trusted again only while the directory
// is unchanged, and a directory changed within the timestamp grain is read again, as a search
// reads it; among spellings of one name, the one as written wins.

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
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

// A directory unchanged for long is kept; its first lookups walk its names and the later ones
// use an index: both take the spelling as written over one that sorts before it.
TEST(KeptDirectory, SpellingAsWrittenWinsInEveryLookup) {
  ScratchDir dir;
  for (const char* name : {"FOO.TXT", "Foo.txt", "foo.TXT"}) {
    writeFile(dir / "area/" + name, "");
  }
  setTime(dir / "area", 1000000000);
  DirectoryListing::read(dir / "area");
  // Upper-cased above the area, so that the whole path is never found as written at once.
  for (int lookup = 0; lookup < 40; ++lookup) {
    ASSERT_EQ(hostPath(dir / "AREA/foo.TXT"), dir / "area/foo.TXT") << lookup;
    ASSERT_EQ(hostPath(dir / "AREA/Foo.txt"), dir / "area/Foo.txt") << lookup;
  }
}

// A directory that paths were resolved in and that is then renamed to another spelling is found
// again under its new one.
TEST(KeptDirectory, RenamedDirectoryIsResolvedAgain) {
  ScratchDir dir;
  writeFile(dir / "Area/FILE.TXT", "");
  EXPECT_EQ(hostPath(dir / "AREA/FILE.TXT"), dir / "Area/FILE.TXT");

  ASSERT_EQ(std::rename((dir / "Area").c_str(), (dir / "area").c_str()), 0);
  EXPECT_EQ(hostPath(dir / "AREA/FILE.TXT"), dir / "area/FILE.TXT");
}

}  // namespace
}  // namespace kavren::host
