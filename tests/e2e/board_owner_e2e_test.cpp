// Run as root on areas that belong to the board's user: a list the run creates is the area
// owner's, and a rewritten list keeps its owner, group and mode, so later runs as that user
// and the board software can still write them.

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::writeFile;

constexpr uid_t boardUser = 4321;
constexpr gid_t boardGroup = 4322;

struct stat statusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status;
}

class BoardOwnerE2e : public ::testing::TestWithParam<std::string> {
 protected:
  testing::ScratchBoard board{{.executable = GetParam()}};
};

TEST_P(BoardOwnerE2e, ListsKeepTheBoardsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run as another user's board";
  board.listAreas({"new", "old"});
  board.writeArchivers("");
  board.writeSettings("KILLMISSED Yes\r\n");
  writeFile(board.area("new") + "/NEW.TXT", "");
  const std::string rewritten = board.area("old") + "/FILES.BBS";
  writeFile(rewritten, "GONE.TXT  gone\r\n");
  writeFile(board.area("old") + "/NEW.TXT", "");
  ASSERT_EQ(chmod(rewritten.c_str(), 0640), 0);
  for (const std::string& path : {board.area("new"), board.area("old"), rewritten}) {
    ASSERT_EQ(chown(path.c_str(), boardUser, boardGroup), 0);
  }
  const mode_t mask = umask(022);
  umask(mask);

  testing::RunResult result = board.run();

  EXPECT_EQ(result.status, 0) << result.err;
  const struct stat created = statusOf(board.area("new") + "/FILES.BBS");
  EXPECT_EQ(created.st_uid, boardUser);
  EXPECT_EQ(created.st_gid, boardGroup);
  EXPECT_EQ(created.st_mode & 07777, 0666 & ~mask);
  const struct stat replaced = statusOf(rewritten);
  EXPECT_EQ(replaced.st_uid, boardUser);
  EXPECT_EQ(replaced.st_gid, boardGroup);
  EXPECT_EQ(replaced.st_mode & 07777, 0640);
  EXPECT_EQ(testing::readFile(rewritten), "NEW.TXT      [00] No description found\r\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, BoardOwnerE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
