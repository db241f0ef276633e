// An area holding one name in two spellings, its list rewritten: kavren's own temporary file
// joins the area's listing ahead of every name while the list is checked, and an entry for the
// name must still cover both spellings.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

TEST(SpellingsE2e, AListedNameCoversItsOtherSpellingWhileTheListIsRewritten) {
  testing::ScratchDir scratch;
  const std::string area = scratch / "area";
  for (const char* name : {"A.ZIP", "a.zip", "B.ZIP"}) writeFile(area + "/" + name, "");
  writeFile(area + "/FILES.BBS", "A.ZIP     An archive\r\n");
  writeFile(scratch / "kavren.LST", area + "\r\n");
  writeFile(scratch / "kavren.CFG", "KILLMISSED Yes\r\n");
  writeFile(scratch / "kavren.ARC", "");
  testing::makeDirectories(scratch / "work");
  std::filesystem::create_symlink(testing::kavrenExe(), scratch / "kavren");

  const testing::RunResult result = testing::run(
      testing::kavrenExe(),
      {.workingDirectory = scratch / "work", .environment = {}, .argv0 = scratch / "kavren"});

  // In byte order, a.zip last; shown by its name upper-cased.
  const std::string skipped = "A.ZIP        : Already in FILES.BBS, skipped";
  EXPECT_EQ(result.out,
            testing::banner() +
                testing::crlfLines({"Processing directory " + upperCase(area).str(), skipped,
                                    "B.ZIP        : No description found", skipped}));
  EXPECT_EQ(readFile(area + "/FILES.BBS"),
            "A.ZIP     An archive\r\nB.ZIP        [00] No description found\r\n");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace kavren
