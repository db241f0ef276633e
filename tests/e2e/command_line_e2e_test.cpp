// --help and --version answer, and a wrong option is refused, from both executables without
// touching the board beside them.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/command_line.h"
#include "support/scratch.h"

namespace kavren {
namespace {

using testing::writeFile;

class CommandLineE2e : public ::testing::TestWithParam<std::string> {
 protected:
  // A board that any run changes: KILLMISSED drops the entry of GONE.ZIP, and NEW.TXT gets one.
  void SetUp() override {
    writeFile(scratch_ / "board/kavren.CFG", "KILLMISSED Yes\r\n");
    writeFile(scratch_ / "board/kavren.LST", scratch_ / "area\r\n");
    writeFile(scratch_ / "board/kavren.ARC", "");
    writeFile(scratch_ / "area/FILES.BBS", "GONE.ZIP     [00] Gone since\r\n");
    writeFile(scratch_ / "area/NEW.TXT", "new\r\n");
    testing::makeDirectories(scratch_ / "start");
    ASSERT_EQ(symlink(GetParam().c_str(), (scratch_ / "board/kavren").c_str()), 0);
  }

  testing::RunResult run(const std::vector<std::string>& arguments) const {
    testing::RunOptions options;
    options.workingDirectory = scratch_ / "start";
    options.environment = {{"TEMP", scratch_ / "start"}, {"COMSPEC", "/bin/sh"}};
    options.arguments = arguments;
    return testing::run(scratch_ / "board/kavren", options);
  }

  testing::ScratchDir scratch_;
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
  const auto before = testing::snapshot(scratch_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    testing::RunResult result = run(c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(testing::snapshot(scratch_.path()), before);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, CommandLineE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
