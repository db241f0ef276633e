/*
 * Checks how an argument vector becomes a single Request and what the usage text promises. A table
 * of command lines goes through requestOf, which builds the null-ended array that main would
 * receive and hands it to readCommandLine. The usage text is tested separately, by its first line,
 * its option lines and its ending.
 */
#include "run/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kavren {
namespace {

// The count is taken before the null is appended, so argc leaves the terminator out. An empty list
// gives argc 0 with argv[0] null, which must still read as a plain run.
Request requestOf(std::vector<const char*> argv) {
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  return readCommandLine(argc, argv.data());
}

TEST(CommandLine, FirstArgumentChoosesAndAnyOtherOptionIsAMistake) {
  // Plain words after the first argument change nothing, but one that starts with a dash is misuse
  // even behind them, as in "x --help". Options must match whole and in lower case, so "--dry" and
  // "--HELP" fail, while "" and "/?" count as plain words.
  const struct {
    std::vector<const char*> argv;
    Request request;
  } cases[] = {
      {{"kavren"}, Request::run},
      {{}, Request::run},
      {{"kavren", "--help"}, Request::usage},
      {{"kavren", "--version"}, Request::version},
      {{"kavren", "--dry-run"}, Request::preview},
      {{"kavren", "--check"}, Request::check},
      {{"kavren", "--version", "anything"}, Request::version},
      {{"kavren", "--dry-run", "x", "y"}, Request::preview},
      {{"kavren", "x"}, Request::run},
      {{"kavren", ""}, Request::run},
      {{"kavren", "/?"}, Request::run},
      {{"/srv/bbs/board1", "--help", "--version"}, Request::misuse},
      {{"kavren", "--dry-run", "--check"}, Request::misuse},
      {{"kavren", "x", "--help"}, Request::misuse},
      {{"kavren", "x", "y", "-n"}, Request::misuse},
      {{"kavren", "-h"}, Request::misuse},
      {{"kavren", "-n"}, Request::misuse},
      {{"kavren", "-"}, Request::misuse},
      {{"kavren", "--HELP"}, Request::misuse},
      {{"kavren", "--help="}, Request::misuse},
      {{"kavren", "--dry"}, Request::misuse},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const char* argument : c.argv) line += std::string(argument) + " ";
    SCOPED_TRACE(line);
    EXPECT_EQ(requestOf(c.argv), c.request);
  }
}

TEST(CommandLine, UsageNamesTheProgramAndItsOptions) {
  const std::string usage = usageText("kavren-dos");
  // Adding 1 keeps the line feed in the compared text. Without any line feed, npos + 1 wraps to 0
  // and the empty string fails the comparison.
  EXPECT_EQ(usage.substr(0, usage.find('\n') + 1),
            "Usage: kavren-dos [--dry-run | --check | --help | --version]\n");
  // The line feed and indent before each option keep its mention in the first line from satisfying
  // the search.
  for (const char* option : {"\n  --dry-run ", "\n  --check ", "\n  --help ", "\n  --version "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.find('\r'), std::string::npos);
  EXPECT_TRUE(usage.ends_with("man kavren-dos\n"));
}

}  // namespace
}  // namespace kavren
