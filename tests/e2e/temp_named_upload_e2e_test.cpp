// Uploads under the temporary list's names: entered like any file, never replaced or deleted by
// a rewrite, which names its temporary list after them; a killed run's temporary list goes.

#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::banner;
using testing::crlfLines;
using testing::exists;
using testing::readFile;
using testing::writeFile;

class TempNamedUploadE2e : public ::testing::TestWithParam<std::string> {
 protected:
  std::string area(const std::string& name) const { return board.area("area1") + "/" + name; }

  testing::ScratchBoard board{{.executable = GetParam()}};
};

// The first run drops the missing file's entry through a rewrite; the later ones find the
// upload listed.
TEST_P(TempNamedUploadE2e, EnteredOnceAndKeptByRewrites) {
  board.listAreas({"area1"});
  board.writeSettings("KILLMISSED Yes\r\n");
  board.writeArchivers("");
  writeFile(area("FILES.BBS"), "GONE.ZIP gone\r\nA.ZIP    kept\r\n");
  writeFile(area("A.ZIP"), "");
  writeFile(area("$KAVREN$.TMP"), "upload\r\n");

  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(board.run().status, 0);
    EXPECT_EQ(readFile(area("FILES.BBS")),
              "A.ZIP    kept\r\n$KAVREN$.TMP [00] No description found\r\n");
    EXPECT_EQ(readFile(area("$KAVREN$.TMP")), "upload\r\n");
    EXPECT_FALSE(exists(area("$KAVREN$.TM1")));
  }
}

// An entry under the temporary list's name whose file is gone is dropped like any other: the
// temporary list that the rewrite makes under that name is no file it names.
TEST_P(TempNamedUploadE2e, EntryOfTheTemporaryListsNameIsDroppedWhenItsFileIsGone) {
  board.listAreas({"area1"});
  board.writeSettings("KILLMISSED Yes\r\n");
  board.writeArchivers("");
  writeFile(area("FILES.BBS"), "GONE.ZIP gone\r\n$kavren$.tmp stale\r\nA.ZIP    kept\r\n");
  writeFile(area("A.ZIP"), "");

  EXPECT_EQ(board.run().status, 0);
  EXPECT_EQ(readFile(area("FILES.BBS")), "A.ZIP    kept\r\n");
  EXPECT_FALSE(exists(area("$KAVREN$.TMP")));
}

// A killed run's temporary list begins as the list does: it goes and gets no entry.
TEST_P(TempNamedUploadE2e, KilledRunsTemporaryListGoes) {
  board.listAreas({"area1"});
  board.writeArchivers("");
  writeFile(area("FILES.BBS"), "A.ZIP    kept\r\n");
  writeFile(area("A.ZIP"), "");
  writeFile(area("$KAVREN$.TMP"), "A.ZIP    kept\r\nNEW.ZIP   [00] half");

  EXPECT_EQ(board.run().status, 0);
  EXPECT_EQ(readFile(area("FILES.BBS")), "A.ZIP    kept\r\n");
  EXPECT_FALSE(exists(area("$KAVREN$.TMP")));
}

// With a file under each name the list cannot be rewritten; the files and the list stay.
TEST_P(TempNamedUploadE2e, AllNamesTakenLeaveTheListAsItWas) {
  board.listAreas({"area1"});
  board.writeSettings("KILLMISSED Yes\r\n");
  board.writeArchivers("");
  const std::string list = "GONE.ZIP gone\r\n";
  writeFile(area("FILES.BBS"), list);
  std::string name = "$KAVREN$.TMP";
  for (const char last : std::string("P123456789")) {
    name.back() = last;
    writeFile(area(name), name);
  }

  const testing::RunResult result = board.run();

  const std::string error = "Error : " + area("$KAVREN$.TM9") + " cannot be created: File exists";
  EXPECT_EQ(result.out,
            banner() + crlfLines({board.shown("area1"), "Deleting missing file 'GONE.ZIP'", error,
                                  testing::summaryLine({.passedOver = 1})}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(area("FILES.BBS")), list);
  EXPECT_EQ(readFile(area("$KAVREN$.TM9")), "$KAVREN$.TM9");
  EXPECT_EQ(readFile(area("$KAVREN$.TMP")), "$KAVREN$.TMP");
}

INSTANTIATE_TEST_SUITE_P(Builds, TempNamedUploadE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
