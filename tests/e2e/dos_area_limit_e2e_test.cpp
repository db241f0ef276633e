// kavren-dos counts an area's files and listed names in collections of 16380 items: an area
// with more is a list it cannot handle, told by its error line, never a run-time error.

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::numbered;
using testing::writeFile;

constexpr int limit = 16380;

struct Crowd {
  const char* title;
  int files;
  bool withList;
  bool killMissed;  // the list begins with a missing file's entry, so a rewrite begins
};

class DosAreaLimitE2e : public ::testing::TestWithParam<Crowd> {
 protected:
  testing::ScratchBoard board;
};

// With the list: each upload is listed, and each wildcard line is one name more. The area is
// left as it was, no temporary list beside it.
TEST_P(DosAreaLimitE2e, AreaBeyondTheLimitIsAListThatCannotBeHandled) {
  const std::string area = board.area("area");
  testing::makeDirectories(area);
  std::string list = GetParam().killMissed ? "GONE.ZIP gone\r\n" : "";
  for (int i = 0; i < GetParam().files; ++i) {
    writeFile(area + "/" + numbered("F", i, ".ZIP"), "");
    list += numbered("F", i, ".ZIP listed\r\n");
  }
  list += "F*.ZIP every one\r\nF?*.ZIP every one again\r\n";
  if (GetParam().withList) writeFile(area + "/FILES.BBS", list);
  board.linkTo(testing::kavrenDosExe());
  board.listAreas({"area"});
  board.writeSettings(GetParam().killMissed ? "KILLMISSED Yes\r\n" : "");
  board.writeArchivers("");

  const testing::RunResult result = board.run();

  const std::string error =
      "Error : " + area +
      "/FILES.BBS cannot be handled: the area holds more files or listed names than can be "
      "counted";
  std::vector<std::string> screen = {board.shown("area")};
  if (GetParam().killMissed) screen.emplace_back("Deleting missing file 'GONE.ZIP'");
  screen.push_back(error);
  screen.push_back(testing::summaryLine({.passedOver = 1}));
  // Too long to show when it differs.
  EXPECT_TRUE(result.out == banner() + crlfLines(screen));
  EXPECT_EQ(result.err, error + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(testing::exists(area + "/FILES.BBS") ? testing::readFile(area + "/FILES.BBS") : "",
            GetParam().withList ? list : "");
  const auto entries = std::filesystem::directory_iterator(area);
  EXPECT_EQ(std::distance(begin(entries), end(entries)),
            GetParam().files + (GetParam().withList ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Crowds, DosAreaLimitE2e,
                         ::testing::Values(Crowd{"MoreFilesThanTheLimit", limit + 1, false, false},
                                           Crowd{"MoreListedNamesThanTheLimit", limit - 1, true,
                                                 false},
                                           Crowd{"RewriteBegunIsUndone", limit - 1, true, true}),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace kavren
