// Directory search as kavren-dos sees it: only 8.3 names, upper-cased, matched the DOS way.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/build.h"
#include "host/directory_listing.h"
#include "host/paths.h"
#include "host/reading.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::ScratchDir;
using testing::writeFile;

// Each match as "shown name=name on disk", so that one comparison checks both.
std::vector<std::string> names(const std::vector<DirectoryEntry>& matches) {
  std::vector<std::string> found;
  for (const auto& match : matches)
    found.push_back(std::string(match.name) + "=" + std::string(match.diskName));
  return found;
}

TEST(DosSearch, ShowsOnlyEightDotThreeNamesUpperCased) {
  ScratchDir dir;
  // Left out are a name over eight characters, one with a space, one with two points and one with
  // a four-letter extension. foo.zip and FOO.ZIP share one DOS name, under which only the first in
  // byte order is shown.
  for (const char* file : {"readme.txt", "LongFileName.zip", "a b.txt", "file.tar.gz", "x.abcd",
                           "NOEXT", "foo.zip", "FOO.ZIP", "Dir.ext/inner"}) {
    writeFile(dir / file, "");
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(names(search(dir / "*.*", SearchMask::filesAndDirectories)),
            (V{"DIR.EXT=Dir.ext", "FOO.ZIP=FOO.ZIP", "NOEXT=NOEXT", "README.TXT=readme.txt"}));
  // A name and an extension match separately: "*" alone finds no name with an extension.
  EXPECT_EQ(names(search(dir / "*", SearchMask::files)), V{"NOEXT=NOEXT"});

  DirectoryListing listing = DirectoryListing::read(dir.path());
  EXPECT_TRUE(listing.anyMatch("readme.txt", SearchMask::files));
  EXPECT_FALSE(listing.anyMatch("LONGFILENAME.ZIP", SearchMask::files));
  EXPECT_FALSE(listing.anyMatch("LongFi*", SearchMask::files));
  // With FOO.ZIP gone, foo.zip is no longer hidden behind it and takes over the shown name.
  listing.recordRemoved("FOO.ZIP");
  EXPECT_EQ(names(listing.matches("F*.*", SearchMask::files)), V{"FOO.ZIP=foo.zip"});
}

TEST(DosWildcards, MatchNameAndExtensionTheDirectoryEntryWay) {
  struct Case {
    const char* wildcard;
    const char* name;
    bool matches;
  };
  // A star fills the rest of its part, so the X in "F*X.ZIP" is not compared. A question mark also
  // matches the blank after a short name, but a letter does not: "*.TIC" misses "A.TI".
  for (const Case& c : std::vector<Case>{
           {"*.*", "NOEXT", true},
           {"*", "FOO.ZIP", false},
           {"*", "FOO", true},
           {"FOO?.ZIP", "FOO.ZIP", true},
           {"F*X.ZIP", "FOO.ZIP", true},
           {"*.Z*", "A.ZIP", true},
           {"*.TIC", "A.TI", false},
           {"????????.???", "ANYNAME.EXT", true},
           {"?.ZIP", "AB.ZIP", false},
           {"foo.zip", "FOO.ZIP", true},
           // Parts are cut to 8 and 3, as DOS parses a search name.
           {"LONGFILENAME.ZIPX", "LONGFILE.ZIP", true},
       }) {
    EXPECT_EQ(build::wildcardMatches(c.wildcard, c.name), c.matches) << c.wildcard << " " << c.name;
  }
  std::string exact;
  ASSERT_TRUE(build::exactName("longfilename.zip", exact));
  EXPECT_EQ(exact, "LONGFILE.ZIP");
  // A trailing point means an empty extension and is dropped; a name with a wildcard is refused,
  // as it names no single file.
  ASSERT_TRUE(build::exactName("FOO.", exact));
  EXPECT_EQ(exact, "FOO");
  EXPECT_FALSE(build::exactName("F*", exact));
}

TEST(DosPaths, NamesAreCutTo79) {
  ScratchDir dir;
  std::string longPath = dir.path() + "/" + std::string(100, 'a');
  EXPECT_EQ(hostPath(longPath), longPath.substr(0, 79));
  // Only the file with the cut name exists, so opening the long path succeeds only if the stream
  // cuts it at the same place.
  writeFile(longPath.substr(0, 79), "x");
  EXPECT_TRUE(ByteStream(longPath).status());
}

}  // namespace
}  // namespace kavren::host
