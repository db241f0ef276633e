// What a run passes over, it says: a line on standard error each, and status 3 at the end of a
// run that still went through.

#include <sys/stat.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::writeFile;

// Takes a board that runs without complaint, breaks one thing per case and expects exactly one
// error line and status 3. A case's arrange step or its run options introduce the fault, and the
// loop restores the defaults before the next one. The board and the start directory are separate,
// and the relative area AREA is found under the latter.
class PassedOverE2e : public ::testing::TestWithParam<std::string> {
 protected:
  testing::ScratchBoard board{{.executable = GetParam(), .board = "board", .start = "start"}};
};

TEST_P(PassedOverE2e, EachIsALineOnStandardErrorAndStatus3) {
  const std::string settings = board.link() + ".CFG";
  const std::string tic = board.path("tic/A.TIC");
  const std::string nowhere = board.path("nowhere");
  const struct {
    const char* name;
    std::function<void()> arrange;
    testing::RunOptions options;
    std::string line;
  } cases[] = {
      {"an area line naming nothing",
       [&] { board.writeAreaList("AREA\r\nGONE\r\n"); },
       {},
       "Error : area " + board.start() + "/GONE not found, passed over"},
      {"a word that is no key",
       [&] { board.writeSettings("KILLMISSSED Yes\r\n"); },
       {},
       "Error : " + settings + " line 1: KILLMISSSED is no settings key"},
      {"a value the key cannot take",
       [&] { board.writeSettings("\r\nKILLTICS Usd\r\n"); },
       {},
       "Error : " + settings + " line 2: KILLTICS cannot take USD"},
      {"a TIC file that cannot be deleted",
       [&] {
         board.writeSettings("TICDIR " + board.path("tic") + "\r\nKILLTICS Yes\r\n");
         writeFile(tic, "File NONE.ZIP\r\n");
         // The ASSERT returns from this lambda only; the loop would still go on to run the board.
         ASSERT_EQ(chmod(tic.c_str(), 0444), 0);
       },
       {},
       "Error : " + tic + " cannot be deleted: Permission denied"},
      {"a TEMP that cannot be entered",
       [] {},
       {.environment = {{"TEMP", nowhere}}},
       "Error : TEMP " + nowhere + " cannot be entered, the run works in " + board.start() +
           " instead"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The defaults come before arrange, which overwrites just what its case needs. Resetting the
    // settings also drops TICDIR, so the read-only A.TIC left by one case cannot add an error to
    // the next.
    board.writeSettings("");
    board.writeAreaList("AREA\r\n");
    board.writeArchivers("");
    writeFile(board.path("start/AREA/A.TXT"), "");
    c.arrange();
    const testing::RunResult result = board.run(c.options);
    // An exact match, so a second complaint fails the case as surely as a missing one.
    EXPECT_EQ(result.err, c.line + "\n");
    EXPECT_EQ(result.status, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, PassedOverE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
