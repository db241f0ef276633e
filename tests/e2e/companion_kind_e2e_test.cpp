// A companion file that is a FIFO or leads to a device stalls nothing: --check names it with
// status 1, and a run reads it as one it cannot read.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

struct Planted {
  const char* title;
  const char* file;   // beside the link
  bool fifo;          // else a link to /dev/zero
  const char* error;  // the line --check gives, after "Error : " and before the file
  const char* after;  // what follows the file on that line
  int runStatus;
};

class CompanionKindE2e : public ::testing::TestWithParam<Planted> {
 protected:
  testing::ScratchBoard board{{.board = "board", .start = "board/work", .timeLimit = 20}};
};

TEST_P(CompanionKindE2e, IsNamedByTheCheckAndStallsNoRun) {
  const Planted& planted = GetParam();
  board.listAreas({"area"});
  board.writeSettings("");
  board.writeArchivers("ZIP sh -c true\r\n");
  const std::string path = board / planted.file;
  std::filesystem::remove(path);
  if (planted.fifo) {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  } else {
    std::filesystem::create_symlink("/dev/zero", path);
  }

  testing::RunOptions check;
  check.arguments = {"--check"};
  const testing::RunResult checked = board.run(check);
  EXPECT_NE(
      checked.out.find("\r\nError : " + std::string(planted.error) + path + planted.after + "\r\n"),
      std::string::npos)
      << checked.out;
  EXPECT_EQ(checked.status, 1);

  EXPECT_EQ(board.run().status, planted.runStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CompanionKindE2e,
    ::testing::Values(Planted{"SettingsFifo", "kavren.CFG", true, "settings file ",
                              " cannot be read: it is not a regular file", 0},
                      Planted{"SettingsLinkToADevice", "kavren.CFG", false, "settings file ",
                              " cannot be read: it is not a regular file", 0},
                      Planted{"AreaListFifo", "kavren.LST", true, "area list ",
                              " is not a regular file: a run ends at once", 1},
                      Planted{"ArchiverListLinkToADevice", "kavren.ARC", false, "archiver list ",
                              " is not a regular file: no archiver runs", 0}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace kavren
