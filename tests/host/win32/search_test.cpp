// Directory search on Windows: the attribute masks, kavren's own wildcard matching and the
// byte order of the matches.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/directory_listing.h"
#include "host/win32/test_support.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::ScratchDir;
using testing::writeFile;

// Keeps the order of the matches, so comparing the result checks sorting as well as content. A
// trailing slash marks a directory, which tells Sub.zip apart from a file of that name.
std::vector<std::string> namesOf(const std::vector<DirectoryEntry>& matches) {
  std::vector<std::string> names;
  for (const DirectoryEntry& match : matches)
    names.push_back(std::string(match.name) + (match.directory ? "/" : ""));
  return names;
}

class Win32Search : public ::testing::Test {
 protected:
  // The hidden, the system and the directory entry all end in .zip like the ordinary files, so
  // when "*.zip" leaves them out it is their kind that decides, not their name.
  void SetUp() override {
    for (const char* name :
         {"beta.zip", "Alpha.ZIP", "gamma", "long.ticket", "hidden.zip", "system.zip"}) {
      writeFile(dir / name, "");
    }
    testing::makeDirectories(dir / "Sub.zip");
    testing::addAttributes(dir / "hidden.zip", FILE_ATTRIBUTE_HIDDEN);
    testing::addAttributes(dir / "system.zip", FILE_ATTRIBUTE_SYSTEM);
  }
  std::vector<std::string> found(const std::string& wildcard, SearchMask mask) {
    return namesOf(search(dir / wildcard, mask));
  }
  ScratchDir dir;
};

TEST_F(Win32Search, HiddenAndSystemEntriesNeverAppearDirectoriesOnlyWhenAsked) {
  // "gamma" has no point and still matches "*.*". Upper case sorts before lower in byte order, so
  // below "Sub.zip/" (S is 0x53) comes ahead of "beta.zip" (b is 0x62).
  EXPECT_EQ(found("*.*", SearchMask::files),
            (std::vector<std::string>{"Alpha.ZIP", "beta.zip", "gamma", "long.ticket"}));
  EXPECT_EQ(
      found("*.*", SearchMask::filesAndDirectories),
      (std::vector<std::string>{"Alpha.ZIP", "Sub.zip/", "beta.zip", "gamma", "long.ticket"}));
}

// The system would also match the short names, where LONG.TICKET is LONG~1.TIC.
TEST_F(Win32Search, WildcardsIgnoreCaseAndMatchTheLongNamesOnly) {
  EXPECT_EQ(found("*.zip", SearchMask::files), (std::vector<std::string>{"Alpha.ZIP", "beta.zip"}));
  // "long.ticket" only begins its extension with "tic", so the pattern must match nothing.
  EXPECT_EQ(found("*.TIC", SearchMask::files), std::vector<std::string>{});
  EXPECT_EQ(found("BETA.ZIP", SearchMask::files), std::vector<std::string>{"beta.zip"});
  EXPECT_EQ(found("?AMMA", SearchMask::files), std::vector<std::string>{"gamma"});
}

TEST_F(Win32Search, ListingGivesNativeHostPaths) {
  // The path enters Sub.zip in another letter case and steps back out, so the listing has to
  // resolve ".." to arrive at the scratch directory itself.
  DirectoryListing listing = DirectoryListing::read(dir / "SUB.ZIP/..");
  EXPECT_EQ(listing.hostDirectory(), testing::backslashed(dir.path()));
  // The lookup ignores case, but the entry carries the spelling on disk: asking for BETA.ZIP leads
  // to a path ending in beta.zip.
  const std::optional<DirectoryEntry> beta = listing.exactMatch("BETA.ZIP", SearchMask::files);
  ASSERT_TRUE(beta);
  EXPECT_EQ(listing.hostPathOfEntry(*beta), testing::backslashed(dir / "beta.zip"));
}

}  // namespace
}  // namespace kavren::host
