// kavren-dos's collection limit on an area's listed names counts the distinct names, found as
// they stand or kept as texts alike.

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "filesbbs/listed_names.h"
#include "support/scratch.h"

namespace kavren {
namespace {

constexpr int found = 8190;

// Takes `found` names of files in the directory and 8190 texts, each twice, then `extra` more.
void fillListedNames(const std::string& directory, int extra) {
  dup2(2, 1);
  close(2);
  host::DirectoryListing listing = host::DirectoryListing::read(directory);
  ListedNames names(listing);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < found; ++i) {
      const Text name(testing::numbered("F", i));
      names.add(name, listing.exactMatch(name, host::SearchMask::files));
      names.add(Text(testing::numbered("OTHER\\", i)), std::nullopt);
    }
  }
  for (int i = 0; i < extra; ++i) names.add(Text(testing::numbered("NEW", i)), std::nullopt);
  const std::optional<host::DirectoryEntry> last =
      listing.exactMatch("F8189", host::SearchMask::files);
  std::_Exit(last && names.contains(*last, Text("F8189")) ? 0 : 1);
}

TEST(DosListedNames, LimitCountsDistinctNames) {
  testing::ScratchDir dir;
  for (int i = 0; i < found; ++i) testing::writeFile(dir / testing::numbered("F", i), "");
  EXPECT_EXIT(fillListedNames(dir.path(), 0), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(fillListedNames(dir.path(), 1), ::testing::ExitedWithCode(214),
              "^Runtime error 214 at ");
}

}  // namespace
}  // namespace kavren
