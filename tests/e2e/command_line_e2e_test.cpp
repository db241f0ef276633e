// --help and --version answer, and a wrong option is refused, from both executables without
// touching the board beside them.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/command_line.h"
#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::writeFile;

// Every file and link under the directory with its bytes or target: the board as it stands.
std::map<std::string, std::string> snapshot(const std::string& directory) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      entries[path] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      entries[path] = testing::readFile(path);
    } else {
      entries[path] = "<directory>";
    }
  }
  return entries;
}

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
      {{"--help", "ignored"}, usageText(name), "", 0},
      {{"--version", "ignored"}, name + " 1.51\n", "", 0},
      // A wrong option runs nothing, wherever it stands.
      {{"-h"}, "", usageText(name), 2},
      {{"-n"}, "", usageText(name), 2},
      {{"--dry-run", "--check"}, "", usageText(name), 2},
      {{"board", "--dry-run"}, "", usageText(name), 2},
  };
  const auto before = snapshot(board.path(""));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    testing::RunResult result = run(c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(snapshot(board.path("")), before);
  }
}

TEST_P(CommandLineE2e, ArgumentsWithoutADashAreIgnored) {
  testing::RunResult result = run({"board", "h"});
  EXPECT_TRUE(result.out.starts_with(testing::banner())) << result.out;
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(testing::readFile(board.path("area/FILES.BBS")),
            "NEW.TXT      [00] No description found\r\n");
}

INSTANTIATE_TEST_SUITE_P(Builds, CommandLineE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
