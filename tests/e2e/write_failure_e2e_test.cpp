// Runs under a file-size limit, which stands for a full disk: an entry that does not fit is
// cut back off the list and shown as not written, so the next run enters its file anew, and
// the run ends with status 3; a KILLMISSED rewrite that does not fit leaves the list as it was
// and no temporary file, and ends the run with status 1.

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::readFile;
using testing::writeFile;

class WriteFailureE2e : public ::testing::Test {
 protected:
  WriteFailureE2e() {
    testing::makeDirectories(scratch / "work");
    std::filesystem::create_symlink(testing::kavrenExe(), scratch / "kavren");
    writeFile(scratch / "kavren.LST", area() + "\r\n" + scratch / "area2\r\n");
    writeFile(scratch / "kavren.ARC", "");
    writeFile(scratch / "area2/NEW.TXT", "");
  }

  std::string area() const { return scratch / "area1"; }
  std::string list() const { return area() + "/FILES.BBS"; }
  std::string shown(const std::string& name) const {
    return "Processing directory " + upperCase(scratch / name).str();
  }

  testing::RunResult runBoard(const std::string& settings,
                              std::optional<unsigned long> fileSizeLimit = std::nullopt) const {
    writeFile(scratch / "kavren.CFG", settings);
    return testing::run(testing::kavrenExe(), {.workingDirectory = scratch / "work",
                                               .environment = {},
                                               .argv0 = scratch / "kavren",
                                               .fileSizeLimit = fileSizeLimit});
  }

  testing::ScratchDir scratch;
};

TEST_F(WriteFailureE2e, EntryThatDoesNotFitIsCutBackAndEnteredByTheNextRun) {
  const std::string old = "OLD.TXT  Old\r\n";
  writeFile(list(), old);
  for (const char* name : {"OLD.TXT", "A.TXT", "BIGGER_NAME.TXT", "C.TXT"}) {
    writeFile(area() + "/" + name, "");
  }
  const std::string a = "A.TXT        [00] No description found\r\n";
  const std::string bigger = "BIGGER_NAME.TXT [00] No description found\r\n";
  const std::string c = "C.TXT        [00] No description found\r\n";

  // Room for the first entry and for all but the last byte of the second.
  testing::RunResult limited = runBoard("", old.size() + a.size() + bigger.size() - 1);

  EXPECT_EQ(limited.out,
            banner() + crlfLines({shown("area1"), "A.TXT        : No description found",
                                  "BIGGER_NAME. : Entry could not be written",
                                  "C.TXT        : No description found",
                                  "OLD.TXT      : Already in FILES.BBS, skipped", shown("area2"),
                                  "NEW.TXT      : No description found"}));
  EXPECT_EQ(limited.err, "Error : " + area() +
                             "/BIGGER_NAME.TXT cannot be entered in FILES.BBS: File too large\n");
  EXPECT_EQ(limited.status, 3);
  EXPECT_EQ(readFile(list()), old + a + c);

  testing::RunResult next = runBoard("LOGSKIPPED No\r\n");
  EXPECT_EQ(next.out, banner() + crlfLines({shown("area1"), "BIGGER_NAME. : No description found",
                                            shown("area2")}));
  EXPECT_EQ(readFile(list()), old + a + c + bigger);
}

TEST_F(WriteFailureE2e, RewriteThatDoesNotFitLeavesTheListAndNoTemporaryFile) {
  const std::string old =
      "GONE.ZIP  Gone\r\nKEEP.TXT  " + std::string(200, 'k') + "\r\n  and more\r\n";
  writeFile(list(), old);
  writeFile(area() + "/KEEP.TXT", "");
  writeFile(area() + "/NEW.TXT", "");

  testing::RunResult result = runBoard("KILLMISSED Yes\r\n", 100);

  const std::string error = "Error : " + area() + "/$KAVREN$.TMP cannot be written: File too large";
  EXPECT_EQ(result.out,
            banner() + crlfLines({shown("area1"), "Deleting missing file 'GONE.ZIP'", error}));
  EXPECT_EQ(result.err, error + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(list()), old);
  EXPECT_FALSE(testing::exists(area() + "/$KAVREN$.TMP"));
  EXPECT_FALSE(testing::exists(scratch / "area2/FILES.BBS"));
}

}  // namespace
}  // namespace kavren
