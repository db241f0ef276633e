// Runs both executables on boards where an area's FILES.BBS is a link: followed only to another
// area's FILES.BBS, and never where a rewrite would drop that area's entries.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::readFile;
using testing::RunResult;
using testing::writeFile;

// Points area1's FILES.BBS at a file of area2, runs the board and checks that area1 is refused
// with the right reason while area2 gets its normal run. Each LinkCase gives the link, the
// settings and the reason; the fixture repeats the test for both executables. The cases share one
// board, so the loop rebuilds both areas before each run.
struct LinkCase {
  const char* title;
  const char* target;  // what area1's FILES.BBS leads to, from area1
  const char* settings;
  std::string reason;  // why area1's list cannot be handled
};

class LinkedListE2e : public ::testing::TestWithParam<std::string> {
 protected:
  RunResult runBoard(const std::string& settings) {
    board.listAreas({"area1", "area2"});
    board.writeSettings(settings);
    board.writeArchivers("");
    return board.run({});
  }

  testing::ScratchBoard board{{.executable = GetParam(), .timeLimit = 10}};
};

// Area1 is passed over; area2 is handled as its own list says, its upload untouched.
TEST_P(LinkedListE2e, LinkThatCouldLoseEntriesIsNotFollowed) {
  // Built inside the test because the last reason contains a path that exists only once the board
  // does.
  const std::vector<LinkCase> cases = {
      {"UploadOfAnotherArea", "../area2/README.TXT", "",
       "it is a link to a file that is no area's list"},
      {"UploadOfAnotherAreaKillMissed", "../area2/README.TXT", "KILLMISSED Yes\r\n",
       "it is a link to a file that is no area's list"},
      {"ListOfAnotherAreaKillMissed", "../area2/FILES.BBS", "KILLMISSED Yes\r\n",
       "it is the list of " + upperCase(board.area("area2")).str()},
  };
  // Also serves as the text of README.TXT, so the upload would pass for a list if the link were
  // followed.
  const std::string list = "B.ZIP    of area2\r\n";
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.title);
    // create_symlink throws when the name is taken, so the link of the previous case has to go.
    // remove_all deletes the link itself, not its target in area2.
    std::filesystem::remove_all(board.area("area1"));
    testing::makeDirectories(board.area("area1"));
    writeFile(board.area("area1") + "/NEW.ZIP", "");
    // The previous run added README.TXT to this list; without a fresh copy the next one would find
    // it already listed.
    writeFile(board.area("area2") + "/FILES.BBS", list);
    writeFile(board.area("area2") + "/README.TXT", list);
    writeFile(board.area("area2") + "/B.ZIP", "");
    std::filesystem::create_symlink(c.target, board.area("area1") + "/FILES.BBS");

    RunResult result = runBoard(c.settings);

    const std::string error =
        "Error : " + board.area("area1") + "/FILES.BBS cannot be handled: " + c.reason;
    // NEW.ZIP gets no line, as area1 is left before its files are looked at. The one new entry is
    // README.TXT in area2, and the refused area counts as passed over, not as an error.
    EXPECT_EQ(result.out,
              banner() + crlfLines({board.shown("area1"), error, board.shown("area2"),
                                    "B.ZIP        : Already in FILES.BBS, skipped",
                                    "README.TXT   : No description found",
                                    ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                     "deleted, 1 area passed over, 0 errors")}));
    EXPECT_EQ(result.status, 1);
    // Area1's NEW.ZIP is absent, so nothing was written through the link.
    EXPECT_EQ(readFile(board.area("area2") + "/FILES.BBS"),
              list + "README.TXT   [00] No description found\r\n");
    EXPECT_EQ(readFile(board.area("area2") + "/README.TXT"), list);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, LinkedListE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // The name is picked by position, so the order of the values above must
                           // agree with executableName.
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
