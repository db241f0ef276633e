#include "run/command_line.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kavren {
namespace {

enum class Answer { run, usage, version };

Answer answerTo(std::vector<const char*> argv) {
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  const std::optional<std::string> text = requestedText(argc, argv.data());
  if (!text) return Answer::run;
  if (*text == usageText("kavren")) return Answer::usage;
  EXPECT_EQ(*text, "kavren 1.51\n");
  return Answer::version;
}

TEST(CommandLine, OnlyTheTwoOptionsAsFirstArgumentAnswer) {
  const struct {
    std::vector<const char*> argv;
    Answer answer;
  } cases[] = {
      {{"kavren"}, Answer::run},
      {{}, Answer::run},
      {{"kavren", "--help"}, Answer::usage},
      {{"kavren", "--version"}, Answer::version},
      {{"/srv/bbs/board1", "--help", "--version"}, Answer::usage},
      {{"kavren", "--version", "anything"}, Answer::version},
      {{"kavren", "x", "--help"}, Answer::run},
      {{"kavren", "-h"}, Answer::run},
      {{"kavren", "-V"}, Answer::run},
      {{"kavren", "--HELP"}, Answer::run},
      {{"kavren", "--help="}, Answer::run},
      {{"kavren", "--vers"}, Answer::run},
      {{"kavren", ""}, Answer::run},
      {{"kavren", "/?"}, Answer::run},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.size() > 1 ? c.argv[1] : "(no argument)");
    EXPECT_EQ(answerTo(c.argv), c.answer);
  }
}

TEST(CommandLine, UsageNamesTheProgramAndItsOptions) {
  const std::string usage = usageText("kavren-dos");
  EXPECT_EQ(usage.substr(0, usage.find('\n') + 1), "Usage: kavren-dos [--help | --version]\n");
  for (const char* option : {"\n  --help ", "\n  --version "}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.find('\r'), std::string::npos);
  EXPECT_TRUE(usage.ends_with("man kavren-dos\n"));
}

}  // namespace
}  // namespace kavren
