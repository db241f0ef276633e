// kavren-dos's collection limit on an area's listed names counts the distinct names, found as
// they stand or kept as texts alike.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "filesbbs/listed_names.h"
#include "support/scratch.h"

namespace kavren {
namespace {

constexpr int found = 8190;

// `found` names of files in the directory and 8190 texts, each twice, fill the limit; a name
// taken before is still taken then, a new one is refused.
TEST(DosListedNames, LimitCountsDistinctNames) {
  testing::ScratchDir dir;
  for (int i = 0; i < found; ++i) testing::writeFile(dir / testing::numbered("F", i), "");
  host::DirectoryListing listing = host::DirectoryListing::read(dir.path());
  ListedNames names(listing);
  bool taken = true;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < found; ++i) {
      const Text name(testing::numbered("F", i));
      taken = names.add(name, listing.exactMatch(name, host::SearchMask::files)) && taken;
      taken = names.add(Text(testing::numbered("OTHER\\", i)), std::nullopt) && taken;
    }
  }
  EXPECT_TRUE(taken);
  EXPECT_TRUE(names.add(Text("OTHER\\0"), std::nullopt));
  EXPECT_FALSE(names.add(Text("NEW"), std::nullopt));
  const std::optional<host::DirectoryEntry> last =
      listing.exactMatch("F8189", host::SearchMask::files);
  ASSERT_TRUE(last);
  EXPECT_TRUE(names.contains(*last, Text("F8189")));
}

}  // namespace
}  // namespace kavren
