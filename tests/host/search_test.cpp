// Directory search as kavren sees it: names as stored, `*` and `?` over the whole name.

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/build.h"
#include "host/directory.h"
#include "host/directory_listing.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::ScratchDir;
using testing::writeFile;

std::vector<std::string> names(const std::vector<DirectoryEntry>& matches) {
  std::vector<std::string> found;
  found.reserve(matches.size());
  for (const auto& match : matches) found.emplace_back(match.name);
  return found;
}

class Search : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writing sub/inner also makes the directory sub.
    for (const char* file : {"b.zip", "A.TXT", "noext", ".hidden", "sub/inner"}) {
      writeFile(dir / file, "");
    }
    // A FIFO is neither file nor directory, and the link to "gone" has no target: no search may
    // show either.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("gone", (dir / "dangling").c_str()), 0);
    ASSERT_EQ(symlink("b.zip", (dir / "linkfile").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir / "linkdir").c_str()), 0);
  }

  // The wildcard is joined with a backslash, so these searches also go through the translation of
  // DOS-style paths.
  std::vector<std::string> find(const std::string& wildcard, SearchMask mask = SearchMask::files) {
    return names(search(dir.path() + "\\" + wildcard, mask));
  }

  ScratchDir dir;
};

TEST_F(Search, NeverShowsHiddenOrSystemEntries) {
  using V = std::vector<std::string>;
  // The order is that of the bytes, capitals before small letters, so A.TXT precedes b.zip.
  EXPECT_EQ(find("*"), (V{"A.TXT", "b.zip", "linkfile", "noext"}));
  EXPECT_EQ(find("*.*", SearchMask::filesAndDirectories),
            (V{"A.TXT", "b.zip", "linkdir", "linkfile", "noext", "sub"}));
}

TEST_F(Search, TellsDirectoriesAndLinks) {
  std::vector<DirectoryEntry> found = search(dir / "*", SearchMask::filesAndDirectories);
  // The checks below index up to found[5], so a shorter result has to stop the test here.
  ASSERT_EQ(found.size(), 6u);
  EXPECT_FALSE(found[1].directory);  // b.zip
  EXPECT_FALSE(found[1].throughLink);
  // A link is classed by what it points to: linkdir counts as a directory, with throughLink
  // telling it from a real one.
  EXPECT_TRUE(found[2].directory);  // linkdir
  EXPECT_TRUE(found[2].throughLink);
  EXPECT_FALSE(found[3].directory);  // linkfile
  EXPECT_TRUE(found[3].throughLink);
  EXPECT_TRUE(found[5].directory);  // sub
  EXPECT_FALSE(found[5].throughLink);
  EXPECT_EQ(found[5].diskName, "sub");
}

TEST_F(Search, WildcardsIgnoreCase) {
  using V = std::vector<std::string>;
  EXPECT_EQ(find("*.ZIP"), V{"b.zip"});
  EXPECT_EQ(find("?.txt"), V{"A.TXT"});
  EXPECT_EQ(find("B.ZIP"), V{"b.zip"});
  // The point and star also match a name that has no extension.
  EXPECT_EQ(find("NOEXT.*"), V{"noext"});
  // The name matches but belongs to a directory, which the files mask leaves out.
  EXPECT_EQ(find("SUB"), V{});
  EXPECT_EQ(find("SUB", SearchMask::filesAndDirectories), V{"sub"});
}

// A missing directory and an unknown drive give an empty result, not a failure.
TEST_F(Search, UnreadableDirectoryYieldsNone) {
  EXPECT_TRUE(search(dir / "missing/*.*", SearchMask::files).empty());
  EXPECT_TRUE(search("Q:\\*.*", SearchMask::files).empty());
}

TEST_F(Search, ListingAnswersLookupsAndKeepsTrueToOwnWrites) {
  DirectoryListing listing = DirectoryListing::read(dir.path());
  EXPECT_EQ(listing.hostDirectory(), dir.path());
  EXPECT_TRUE(listing.anyMatch("B.ZIP", SearchMask::files));
  EXPECT_FALSE(listing.anyMatch("SUB", SearchMask::files));
  EXPECT_TRUE(listing.anyMatch("SUB", SearchMask::filesAndDirectories));
  EXPECT_FALSE(listing.anyMatch("FIFO", SearchMask::files));
  EXPECT_TRUE(listing.anyMatch("*.TXT", SearchMask::files));
  EXPECT_FALSE(listing.anyMatch("FILES.BBS", SearchMask::files));

  // Nothing is written to disk here: the listing only learns of the name, and has to put it in its
  // sorted place, between A.TXT and b.zip.
  listing.recordCreated("FILES.BBS");
  EXPECT_TRUE(listing.anyMatch("files.bbs", SearchMask::files));
  EXPECT_EQ(names(listing.matches("*", SearchMask::files)),
            (std::vector<std::string>{"A.TXT", "FILES.BBS", "b.zip", "linkfile", "noext"}));
  // b.zip is still on disk, so its absence below shows that the listing answers from its own
  // record without reading again.
  listing.recordRemoved("b.zip");
  listing.recordRemoved("FILES.BBS");
  EXPECT_FALSE(listing.anyMatch("B.ZIP", SearchMask::files));
  EXPECT_EQ(names(listing.matches("*", SearchMask::files)),
            (std::vector<std::string>{"A.TXT", "linkfile", "noext"}));
}

// The area's listing is read through the directory its lock holds open, as often as it is read.
TEST_F(Search, ListingOfAHeldDirectoryIsTheListingOfItsPath) {
  const Directory held(dir.path());
  const auto shown = [](const DirectoryListing& listing) {
    return names(listing.matches("*.*", SearchMask::filesAndDirectories));
  };
  const std::vector<std::string> byPath = shown(DirectoryListing::read(dir.path()));
  EXPECT_EQ(shown(DirectoryListing::read(held)), byPath);
  // The file appears between two reads through the same held directory. The second read must start
  // from the beginning again, or it would miss entries already passed.
  writeFile(dir / "new.arj", "");
  std::vector<std::string> again = shown(DirectoryListing::read(held));
  EXPECT_EQ(again, shown(DirectoryListing::read(dir.path())));
  // Two listings that both missed the new file would still be equal, so the count is checked as
  // well.
  EXPECT_EQ(again.size(), byPath.size() + 1);
}

TEST_F(Search, CaseVariantsAreSeparateNames) {
  writeFile(dir / "B.ZIP", "");
  using V = std::vector<std::string>;
  EXPECT_EQ(find("b.zip"), (V{"B.ZIP", "b.zip"}));
  DirectoryListing listing = DirectoryListing::read(dir.path());
  // A removal goes by the exact spelling: only B.ZIP leaves, and the lookup, which ignores case,
  // then finds b.zip.
  listing.recordRemoved("B.ZIP");
  EXPECT_TRUE(listing.anyMatch("B.ZIP", SearchMask::files));
}

TEST(DirectoryListing, FilesRecordedAfterALookupAreFoundInTheOrderOfTheirSpellings) {
  ScratchDir dir;
  for (const char* file : {"b.zip", "C.ZIP", "d.zip"}) writeFile(dir / file, "");
  DirectoryListing listing = DirectoryListing::read(dir.path());
  // This lookup comes before the names are recorded, so whatever the listing prepared for lookups
  // has to take in the later names too.
  ASSERT_TRUE(listing.anyMatch("D.ZIP", SearchMask::files));
  for (const char* created : {"$KAVREN$.TMP", "B.ZIP", "c.zip", "e.zip"}) {
    listing.recordCreated(created);
  }
  // B.ZIP now comes before b.zip, c.zip after C.ZIP.
  for (auto [name, first] : {std::pair{"b.zip", "B.ZIP"},
                             {"c.zip", "C.ZIP"},
                             {"$kavren$.tmp", "$KAVREN$.TMP"},
                             {"D.ZIP", "d.zip"},
                             {"E.ZIP", "e.zip"}}) {
    const std::optional<DirectoryEntry> match = listing.exactMatch(name, SearchMask::files);
    ASSERT_TRUE(match) << name;
    EXPECT_EQ(match->diskName, first);
  }
  // Unlike exactMatch, the path prefers the exact spelling when it is there, so c.zip leads to
  // c.zip and not to C.ZIP.
  EXPECT_EQ(listing.pathToName(Text(dir.path() + "\\c.zip")).str(), dir / "c.zip");
  EXPECT_EQ(listing.pathToName(Text(dir.path() + "\\b.zip")).str(), dir / "b.zip");
  EXPECT_FALSE(listing.anyMatch("A.ZIP", SearchMask::files));
}

// What opening or creating a name would reach, told by the listing as a host path.
TEST(DirectoryListing, PathOfANameIsTheHostPathItsResolvingReaches) {
  ScratchDir dir;
  for (const char* file : {"b.zip", "B.Zip", "c.zip"}) writeFile(dir / file, "");
  const DirectoryListing listing = DirectoryListing::read(dir.path());
  auto pathToName = [&](const std::string& name) {
    return listing.pathToName(Text(dir.path() + "\\" + name)).str();
  };
  EXPECT_EQ(pathToName("b.zip"), dir / "b.zip");
  EXPECT_EQ(pathToName("B.ZIP"), dir / "B.Zip");  // the first spelling in byte order
  EXPECT_EQ(pathToName("C.ZIP"), dir / "c.zip");
  // No entry matches in any letter case, so the path is that of a new file, spelled as given.
  EXPECT_EQ(pathToName("$NEW$.TMP"), dir / "$NEW$.TMP");
  // A hidden name may exist in any letter case: the listing cannot tell.
  EXPECT_EQ(pathToName(".HIDDEN"), dir.path() + "\\.HIDDEN");

  // The listing does not show the FIFO, but its presence means that the directory holds an entry
  // the listing cannot vouch for. C.ZIP, which led to c.zip above, is now left unresolved too.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  const DirectoryListing withUnseen = DirectoryListing::read(dir.path());
  EXPECT_EQ(withUnseen.pathToName(Text(dir.path() + "\\C.ZIP")).str(), dir.path() + "\\C.ZIP");
}

TEST(DirectoryListing, SortsAndFindsNamesAlikeInTheirFirstBytes) {
  ScratchDir dir;
  // Several names agree in all eight bytes of LONGNAME, so order and lookup must go on to the
  // bytes after them. The byte E9 has to sort after the ASCII letters, which it would not if bytes
  // were compared as signed.
  for (const char* file :
       {"LONGNAME_b", "Z", "LONGNAME", "\xE9t\xE9.txt", "LONGNAME_A", "longnamf"}) {
    writeFile(dir / file, "");
  }
  const DirectoryListing listing = DirectoryListing::read(dir.path());
  EXPECT_EQ(names(listing.matches("*.*", SearchMask::files)),
            (std::vector<std::string>{"LONGNAME", "LONGNAME_A", "LONGNAME_b", "Z", "longnamf",
                                      "\xE9t\xE9.txt"}));
  // Letter case is ignored for ASCII letters only; the byte E9 must be the same in both names.
  for (const char* name : {"longname_B", "LONGNAME", "LONGNAMF", "\xE9T\xE9.TXT"}) {
    EXPECT_TRUE(listing.anyMatch(name, SearchMask::files)) << name;
  }
  // Each of these is close to a stored name but not equal to it: one byte short, a different last
  // letter, or C9 where the stored name has E9.
  for (const char* name : {"LONGNAME_", "LONGNAME_C", "LONGNAM", "\xC9T\xC9.TXT"}) {
    EXPECT_FALSE(listing.anyMatch(name, SearchMask::files)) << name;
  }
}

struct WildcardCase {
  const char* wildcard;
  const char* name;
  bool matches;
};

TEST(Wildcards, StarRunsOverPointsAndTrailingPointStarMatchesNoExtension) {
  // The pattern has to use up the whole name: "*.TXT" fails on "a.txt.gz" because ".gz" is left
  // over, and "a*c*e" fails on "abcd" because no e follows the c. In "a.tar.gz" the star of "*.gz"
  // has to run past the first point to reach the last.
  for (const WildcardCase& c : std::vector<WildcardCase>{
           {"*", "a.b.c", true},
           {"*.*", "noext", true},
           {"*.*", "a.tar.gz", true},
           {"*.gz", "A.TAR.GZ", true},
           {"*.TXT", "a.txt.gz", false},
           {"FOO.*", "foo", true},
           {"?", "ab", false},
           {"a?c", "abc", true},
           {"a*c*e", "abcde", true},
           {"a*c*e", "abcd", false},
           {"LONGNAME.ZIP", "longname.zip", true},
           {"LONGNAME.ZIP", "LONGNAMES.ZIP", false},
       }) {
    EXPECT_EQ(build::wildcardMatches(c.wildcard, c.name), c.matches) << c.wildcard << " " << c.name;
  }
}

}  // namespace
}  // namespace kavren::host
