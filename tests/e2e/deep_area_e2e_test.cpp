// Runs both executables on areas whose paths come near the build's name limit (79 characters
// for kavren-dos, 255 for kavren): a list that the limit names whole is handled, and only a
// rewrite whose temporary list the limit would cut fails, once it is needed.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::readFile;
using testing::RunResult;
using testing::writeFile;

// What a run does with the area: handles it, or fails at its list or its temporary list.
enum class Outcome { handled, tempCut, listCut };

struct DeepCase {
  std::size_t length;  // of the area's path
  bool killMissed;
  Outcome outcome;
};

class DeepAreaE2e : public ::testing::TestWithParam<std::string> {
 protected:
  bool dos() const { return GetParam() == testing::kavrenDosExe(); }

  // An area whose path has `length` characters; for kavren-dos its own name is 8.3.
  std::string deepArea(std::size_t length) const {
    const std::size_t root = board.path("").size();
    if (dos()) return std::string(length - root - 6, 'd') + "/AREA";
    std::string deep;
    std::size_t rest = length - root - 1;
    for (; rest > 60; rest -= 50) deep += std::string(49, 'd') + "/";
    return deep + std::string(rest, 'e');
  }

  testing::ScratchBoard board{{.executable = GetParam(), .timeLimit = 10}};
};

TEST_P(DeepAreaE2e, ListIsHandledWhereTheLimitNamesIt) {
  const std::vector<DeepCase> cases =
      dos() ? std::vector<DeepCase>{{66, false, Outcome::handled}, {66, true, Outcome::handled},
                                    {67, false, Outcome::handled}, {67, true, Outcome::tempCut},
                                    {69, false, Outcome::handled}, {69, true, Outcome::tempCut},
                                    {70, false, Outcome::listCut}, {70, true, Outcome::listCut}}
            : std::vector<DeepCase>{{243, false, Outcome::handled}, {243, true, Outcome::tempCut},
                                    {244, false, Outcome::handled}, {244, true, Outcome::tempCut},
                                    {245, false, Outcome::handled}, {245, true, Outcome::tempCut},
                                    {246, false, Outcome::listCut}, {246, true, Outcome::listCut}};
  const std::string list = "GONE.ZIP g\r\n";
  const std::string entry = testing::nameColumn("NEW.ZIP") + " [00] No description found\r\n";
  for (const DeepCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + (c.killMissed ? " KILLMISSED" : ""));
    const std::string deep = deepArea(c.length);
    const std::string area = board.area(deep);
    ASSERT_EQ(area.size(), c.length);
    writeFile(area + "/FILES.BBS", list);
    writeFile(area + "/NEW.ZIP", "");
    board.listAreas({deep});
    board.writeSettings(c.killMissed ? "KILLMISSED Yes\r\n" : "");
    board.writeArchivers("");

    const RunResult result = board.run({});

    // The file that the limit would cut, named whole.
    const auto tooLong = [&](const char* name) {
      return "Error : " + area + "/" + name +
             " cannot be handled: its path is too long to be named whole";
    };
    std::vector<std::string> lines{board.shown(deep)};
    if (c.outcome == Outcome::listCut) {
      lines.push_back(tooLong("FILES.BBS"));
    } else {
      lines.emplace_back("Deleting missing file 'GONE.ZIP'");
      lines.push_back(c.outcome == Outcome::tempCut ? tooLong("$KAVREN$.TMP")
                                                    : "NEW.ZIP      : No description found");
    }
    const bool handledArea = c.outcome == Outcome::handled;
    lines.push_back(testing::summaryLine({.areas = handledArea ? 1 : 0,
                                          .entries = handledArea ? 1 : 0,
                                          .dropped = handledArea && c.killMissed ? 1 : 0,
                                          .passedOver = handledArea ? 0 : 1}));
    EXPECT_EQ(result.out, banner() + crlfLines(lines));
    EXPECT_EQ(result.status, handledArea ? 0 : 1);
    const std::string handled = c.killMissed ? entry : list + entry;
    EXPECT_EQ(readFile(area + "/FILES.BBS"), c.outcome == Outcome::handled ? handled : list);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, DeepAreaE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
