// --help and --version answer, and a wrong option is refused, from both executables without
// touching the board beside them.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/command_line.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::writeFile;

class CommandLineE2e : public ::testing::TestWithParam<std::string> {
 protected:
  // A board that any run changes: KILLMISSED drops the entry of GONE.ZIP, and NEW.TXT gets one.
  void SetUp() override {
    board.writeSettings("KILLMISSED Yes\r\n");
    board.writeAreaList(board.path("area") + "\r\n");
    board.writeArchivers("");
    writeFile(board.path("area/FILES.BBS"), "GONE.ZIP     [00] Gone since\r\n");
    writeFile(board.path("area/NEW.TXT"), "new\r\n");
  }

  testing::RunResult run(const std::vector<std::string>& arguments) const {
    return board.run({.environment = {{"TEMP", board.start()}}, .arguments = arguments});
  }

  testing::ScratchBoard board{{.executable = GetParam(), .board = "board", .start = "start"}};
};

TEST_P(CommandLineE2e, OptionsPrintTheirTextAndLeaveTheBoardAlone) {
  // The build's own name, whatever the link that started it is called.
  const std::string name = std::filesystem::path(GetParam()).filename().string();
  const struct {
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
  } cases[] = {
      {{"--help"}, usageText(name), "", 0},
      {{"--version"}, name + " 1.51\n", "", 0},
      // A wrong option runs nothing, wherever it stands.
      {{"--dry-run", "--check"},
       "",
       name + ": --dry-run and --check cannot go together\n" + usageText(name),
       2},
      {{"board", "--dry-run"}, "", name + ": unknown argument 'board'\n" + usageText(name), 2},
  };
  const auto before = testing::snapshot(board.path(""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    testing::RunResult result = run(c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(testing::snapshot(board.path("")), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, CommandLineE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
