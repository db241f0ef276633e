// Runs both executables' previews on areas where something was planted under the temporary
// list's name: the preview looks at it as the run would remove it, never opening it.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::readFile;
using testing::RunResult;
using testing::writeFile;

struct Planted {
  const char* title;
  void (*plant)(const std::string& temp, const std::string& fifo);
};

class PreviewTempListE2e : public ::testing::TestWithParam<std::string> {
 protected:
  testing::ScratchBoard board{{.executable = GetParam(), .timeLimit = 10}};
};

// A FIFO would block an open for writing until a reader comes: the run ends within its limit.
TEST_P(PreviewTempListE2e, PreviewNeverOpensWhatStandsThere) {
  const std::vector<Planted> planted = {
      {"Fifo", [](const std::string& temp,
                  const std::string&) { ASSERT_EQ(mkfifo(temp.c_str(), 0644), 0); }},
      {"LinkToAFifo",
       [](const std::string& temp, const std::string& fifo) {
         ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
         std::filesystem::create_symlink(fifo, temp);
       }},
  };
  const std::string list = "GONE.ZIP gone\r\nA.ZIP    kept\r\n";
  for (const Planted& p : planted) {
    SCOPED_TRACE(p.title);
    std::filesystem::remove_all(board.area("area1"));
    std::filesystem::remove_all(board / "fifo");
    writeFile(board.area("area1") + "/FILES.BBS", list);
    writeFile(board.area("area1") + "/A.ZIP", "");
    p.plant(board.area("area1") + "/$KAVREN$.TMP", board / "fifo");
    board.listAreas({"area1"});
    board.writeSettings("KILLMISSED Yes\r\n");
    board.writeArchivers("");

    RunResult result = board.run({.arguments = {"--dry-run"}});

    EXPECT_EQ(result.out,
              banner() + crlfLines({board.shown("area1"), "Deleting missing file 'GONE.ZIP'",
                                    "A.ZIP        : Already in FILES.BBS, skipped",
                                    testing::summaryLine({.areas = 1, .dropped = 1})}));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readFile(board.area("area1") + "/FILES.BBS"), list);
    EXPECT_TRUE(std::filesystem::exists(
        std::filesystem::symlink_status(board.area("area1") + "/$KAVREN$.TMP")));
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, PreviewTempListE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
