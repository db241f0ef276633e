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

struct LinkedBoard {
  const char* title;
  const char* settings;
  const char* list;  // a1's FILES.BBS
  bool areaLinked;   // a2 is a link to a1 itself, not only its FILES.BBS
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
  if (c.areaLinked) {
    std::filesystem::remove_all(board.area("a2"));
    std::filesystem::create_directory_symlink("a1", board.area("a2"));
  } else {
    writeFile(board.area("a2") + "/NEW.ZIP", "");
    writeFile(board.area("a2") + "/KEPT.ZIP", "");
    std::filesystem::create_symlink("../a1/FILES.BBS", board.area("a2") + "/FILES.BBS");
  }
}

TEST_P(PreviewLinkE2e, PreviewReadsWhatTheRunWouldHaveWritten) {
  const std::vector<LinkedBoard> cases = {
      {"AppendedEntry", "", "", false},
      {"AppendedAfterListedOne", "", "KEPT.ZIP     kept\r\n", false},
      {"DroppedEntry", "KILLMISSED Yes\r\n", "KEPT.ZIP     kept\r\nGONE.ZIP     gone\r\n", true},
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
