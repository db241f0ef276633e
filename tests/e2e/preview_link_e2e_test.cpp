// --dry-run on boards where a later area reads the list that an earlier one wrote to: it reads
// what the run would have left there, so its lines are the run's, and no file changes.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::writeFile;

// How a2 reaches a1's list.
enum class Reach { listLink, areaLink, hardLink };

struct LinkedBoard {
  const char* title;
  const char* settings;
  const char* list;  // a1's FILES.BBS
  Reach reach;
};

class PreviewLinkE2e : public ::testing::TestWithParam<std::string> {
 protected:
  testing::ScratchBoard board{{.executable = GetParam(), .timeLimit = 10}};
};

// Makes the board afresh: a1 and a2 each hold NEW.ZIP and KEPT.ZIP, and a2 reads a1's list.
void prepare(const testing::ScratchBoard& board, const LinkedBoard& c) {
  std::filesystem::remove_all(board.area("a1"));
  std::filesystem::remove_all(board.area("a2"));
  board.listAreas({"a1", "a2"});
  board.writeSettings(c.settings);
  board.writeArchivers("");
  writeFile(board.area("a1") + "/NEW.ZIP", "");
  writeFile(board.area("a1") + "/KEPT.ZIP", "");
  writeFile(board.area("a1") + "/FILES.BBS", c.list);
  if (c.reach == Reach::areaLink) {
    std::filesystem::remove_all(board.area("a2"));
    std::filesystem::create_directory_symlink("a1", board.area("a2"));
    return;
  }
  writeFile(board.area("a2") + "/NEW.ZIP", "");
  writeFile(board.area("a2") + "/KEPT.ZIP", "");
  if (c.reach == Reach::hardLink) {
    // The run's rewrite of a1's list leaves a2 the old bytes under its own name.
    std::filesystem::create_hard_link(board.area("a1") + "/FILES.BBS",
                                      board.area("a2") + "/FILES.BBS");
  } else {
    std::filesystem::create_symlink("../a1/FILES.BBS", board.area("a2") + "/FILES.BBS");
  }
}

TEST_P(PreviewLinkE2e, PreviewReadsWhatTheRunWouldHaveWritten) {
  const std::vector<LinkedBoard> cases = {
      {"AppendedEntry", "", "", Reach::listLink},
      {"AppendedAfterListedOne", "", "KEPT.ZIP     kept\r\n", Reach::listLink},
      {"DroppedEntry", "KILLMISSED Yes\r\n", "KEPT.ZIP     kept\r\nGONE.ZIP     gone\r\n",
       Reach::areaLink},
      {"DroppedEntryOfAnotherName", "KILLMISSED Yes\r\n",
       "KEPT.ZIP     kept\r\nGONE.ZIP     gone\r\n", Reach::hardLink},
  };
  for (const LinkedBoard& c : cases) {
    SCOPED_TRACE(c.title);
    prepare(board, c);
    const auto before = testing::snapshot(board.path(""));
    const testing::RunResult preview = board.run({.arguments = {"--dry-run"}});
    EXPECT_EQ(testing::snapshot(board.path("")), before);

    prepare(board, c);  // afresh for the run that writes
    const testing::RunResult real = board.run({});
    EXPECT_EQ(preview.out, real.out);
    EXPECT_EQ(preview.status, real.status);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, PreviewLinkE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
