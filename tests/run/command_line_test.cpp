#include "run/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kavren {
namespace {

CommandLine lineOf(std::vector<const char*> argv) {
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  return readCommandLine(argc, argv.data());
}

TEST(CommandLine, EveryArgumentIsAKnownOption) {
  const struct {
    std::vector<const char*> argv;
    Request request;
    std::string settingsFile;
    std::string mistake;
  } cases[] = {
      {{"kavren"}, Request::run, "", ""},
      {{}, Request::run, "", ""},
      {{"kavren", "--help"}, Request::usage, "", ""},
      {{"kavren", "-h"}, Request::usage, "", ""},
      {{"kavren", "--version"}, Request::version, "", ""},
      {{"kavren", "-V"}, Request::version, "", ""},
      {{"kavren", "--dry-run"}, Request::preview, "", ""},
      {{"kavren", "-n"}, Request::preview, "", ""},
      {{"kavren", "--check"}, Request::check, "", ""},
      {{"kavren", "--config", "/etc/kavren/board.cfg"}, Request::run, "/etc/kavren/board.cfg", ""},
      {{"kavren", "--config=board.cfg", "-n"}, Request::preview, "board.cfg", ""},
      {{"kavren", "--check", "--config", "-n"}, Request::check, "-n", ""},
      {{"kavren", "check"}, Request::misuse, "", "unknown argument 'check'"},
      {{"kavren", "dry-run"}, Request::misuse, "", "unknown argument 'dry-run'"},
      {{"kavren", "--help", "ignored"}, Request::misuse, "", "unknown argument 'ignored'"},
      {{"kavren", ""}, Request::misuse, "", "unknown argument ''"},
      {{"kavren", "/?"}, Request::misuse, "", "unknown argument '/?'"},
      {{"kavren", "-"}, Request::misuse, "", "unknown argument '-'"},
      {{"kavren", "--"}, Request::misuse, "", "unknown argument '--'"},
      {{"kavren", "--HELP"}, Request::misuse, "", "unknown argument '--HELP'"},
      {{"kavren", "-H"}, Request::misuse, "", "unknown argument '-H'"},
      {{"kavren", "-nV"}, Request::misuse, "", "unknown argument '-nV'"},
      {{"kavren", "--help="}, Request::misuse, "", "unknown argument '--help='"},
      {{"kavren", "--dry"}, Request::misuse, "", "unknown argument '--dry'"},
      {{"kavren", "--configs"}, Request::misuse, "", "unknown argument '--configs'"},
      {{"kavren", "--dry-run", "--check"},
       Request::misuse,
       "",
       "--dry-run and --check cannot go together"},
      {{"kavren", "-h", "--help"}, Request::misuse, "", "-h and --help cannot go together"},
      {{"kavren", "--config"}, Request::misuse, "", "--config needs a file name"},
      {{"kavren", "--config="}, Request::misuse, "", "--config needs a file name"},
      {{"kavren", "--config", ""}, Request::misuse, "", "--config needs a file name"},
      {{"kavren", "--config=a", "--config", "b"}, Request::misuse, "", "--config given twice"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* argument : c.argv) line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    const CommandLine read = lineOf(c.argv);
    EXPECT_EQ(read.request, c.request);
    EXPECT_EQ(read.settingsFile, c.settingsFile);
    EXPECT_EQ(read.mistake, c.mistake);
  }
}

TEST(CommandLine, UsageNamesTheProgramAndItsOptions) {
  const std::string usage = usageText("kavren-dos");
  EXPECT_EQ(usage.substr(0, usage.find('\n') + 1),
            "Usage: kavren-dos [--config FILE] [--dry-run | --check | --help | --version]\n");
  for (const char* option : {"\n      --config FILE ", "\n  -n, --dry-run ", "\n      --check ",
                             "\n  -h, --help ", "\n  -V, --version "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.find('\r'), std::string::npos);
  EXPECT_TRUE(usage.ends_with("man kavren-dos\n"));
}

}  // namespace
}  // namespace kavren
