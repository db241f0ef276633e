// The names a list holds: a name found as it stands covers every spelling of it in the area,
// also one kavren records later; other texts cover only a file of that very name.

#include <gtest/gtest.h>

#include "filesbbs/listed_names.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using host::SearchMask;

TEST(ListedNames, FoundNameCoversEverySpellingOfIt) {
  testing::ScratchDir dir;
  for (const char* file : {"b.zip", "B.ZIP", "c.zip", "d.zip"}) testing::writeFile(dir / file, "");
  host::DirectoryListing listing = host::DirectoryListing::read(dir.path());
  ListedNames names(listing);
  names.add(Text("B.ZIP"), listing.exactMatch("B.ZIP", SearchMask::files));
  names.add(Text("*.ZIP"), std::nullopt);
  names.add(Text("D.ZIP"), std::nullopt);
  listing.recordCreated("b.Zip");

  // Whether the list names every file that the name matches in any spelling.
  auto listed = [&](const char* name) {
    bool any = false;
    bool every = true;
    listing.forEachMatch(name, SearchMask::files, [&](const host::DirectoryEntry& file) {
      any = true;
      every = every && names.contains(file, upperCase(file.name));
    });
    return any && every;
  };
  for (const char* name : {"b.zip", "B.ZIP", "b.Zip", "d.zip"}) EXPECT_TRUE(listed(name)) << name;
  EXPECT_FALSE(listed("c.zip"));
}

}  // namespace
}  // namespace kavren
