// Runs both executables on boards that strangers fed: a description that unpacks to a gigabyte,
// an archiver that never ends, more lines and announcements than kavren-dos can count, and a
// command that DOS would cut. None may crash, stall or lead the run astray.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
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

// A board of one area, run by the build each test names; the run starts in work/.
class HostileInputE2e : public ::testing::Test {
 protected:
  std::string area() const { return board.area("area"); }
  std::string shownArea() const { return board.shown("area"); }

  RunResult runBoard(const std::string& executable, const std::string& settings,
                     const std::string& archivers, const testing::RunOptions& options = {}) const {
    board.linkTo(executable);
    board.listAreas({"area"});
    board.writeSettings(settings);
    board.writeArchivers(archivers);
    return board.run(options);
  }

  std::size_t filesIn(const std::string& directory) const {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      count += entry.is_regular_file();
    }
    return count;
  }

  testing::ScratchBoard board;
};

bool sanitized() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
  return __has_feature(address_sanitizer);
#else
  return false;
#endif
}

// A FILE_ID.DIZ, a TIC and a DSC file of 1 GiB each, of one line: the run's memory stays where
// it is without them.
TEST_F(HostileInputE2e, GigabyteInputsLeaveTheMemoryFlat) {
  if (sanitized()) GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
  const auto gigabyte = std::uintmax_t{1} << 30;
  writeFile(board / "tic/BOMB.TIC", "");
  std::filesystem::resize_file(board / "tic/BOMB.TIC", gigabyte);
  writeFile(board / "dsc/BOMB.DSC", "");
  std::filesystem::resize_file(board / "dsc/BOMB.DSC", gigabyte);
  writeFile(area() + "/BOMB.ZIP", "");
  testing::RunOptions limited;
  limited.addressSpaceLimit = 256ul << 20;
  // The archiver leaves a sparse FILE_ID.DIZ of one line as long as its file-size limit lets it.
  RunResult result =
      runBoard(testing::kavrenExe(), "TICDIR " + board / "tic" + "\r\nDSCDIR " + board / "dsc\r\n",
               "ZIP truncate -s 64M FILE_ID.DIZ; :\r\n", limited);
  EXPECT_EQ(result.out,
            banner() + crlfLines({shownArea(), "BOMB.ZIP     : Description extracted",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 "
                                   "DSC's deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(result.status, 0);
  // The first 255 bytes of the line, each NUL shown as it is in the list.
  EXPECT_EQ(readFile(area() + "/FILES.BBS"),
            "BOMB.ZIP     [00] " + std::string(255, '\0') + "\r\n");
}

TEST_F(HostileInputE2e, ArchiverPastItsTimeIsEndedAndItsFileWaitsForTheNextRun) {
  writeFile(area() + "/SLOW.ZIP", "");
  writeFile(area() + "/FAST.ARJ", "quick\r\n");
  const auto started = std::chrono::steady_clock::now();
  RunResult result = runBoard(testing::kavrenExe(), "ARCHIVERTIMEOUT 1\r\n",
                              "ZIP sleep 60 & sleep 60; :\r\nARJ cp\r\n");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(result.out,
            banner() + crlfLines({shownArea(), "FAST.ARJ     : Description extracted",
                                  "SLOW.ZIP     : Archiver timed out after 1 s",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 "
                                   "DSC's deleted, 0 areas passed over, 1 error")}));
  EXPECT_EQ(result.err, "Error : " + area() +
                            "/SLOW.ZIP cannot be entered in FILES.BBS this run: Archiver timed out "
                            "after 1 s\n");
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(readFile(area() + "/FILES.BBS"), "FAST.ARJ     [00] quick\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(board / "work"));
}

// ---- kavren-dos -----------------------------------------------------------------------------

TEST_F(HostileInputE2e, DosDescriptionStopsAtTheCollectionLimit) {
  std::string lines;
  for (int i = 0; i < 16381; ++i) lines += "x\r\n";
  writeFile(area() + "/LINES.ZIP", lines);
  RunResult result = runBoard(testing::kavrenDosExe(), "", "ZIP cp\r\n");
  EXPECT_EQ(result.out,
            banner() + crlfLines({shownArea(), "LINES.ZIP    : Description extracted",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 "
                                   "DSC's deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(result.status, 0);
  const std::string list = readFile(area() + "/FILES.BBS");
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 16380);
}

// Announcements beyond the limit wait for the next run, and the clean-up leaves them.
TEST_F(HostileInputE2e, DosAnnouncementsBeyondTheLimitAreLeftForTheNextRun) {
  for (int i = 0; i < 16381; ++i) {
    writeFile(board / testing::numbered("tic/T", i, ".TIC"),
              testing::numbered("FILE F", i, ".ZIP\r\nDESC announced\r\n"));
  }
  for (int i = 0; i < 16379; ++i) {
    writeFile(board / testing::numbered("dsc/D", i, ".DSC"),
              testing::numbered("OUT FILE F", i, ".ZIP\r\nSUBJ described\r\n"));
  }
  for (int i = 0; i < 3; ++i) {
    writeFile(board / testing::numbered("dsc/SUB/E", i, ".DSC"),
              testing::numbered("OUT FILE E", i, ".ZIP\r\nSUBJ described\r\n"));
  }
  RunResult result = runBoard(testing::kavrenDosExe(),
                              "TICDIR " + board / "tic" + "\r\nDSCDIR " + board / "dsc" +
                                  "\r\nKILLTICS YES\r\nKILLDSC YES\r\n",
                              "");
  EXPECT_EQ(result.out,
            banner() + crlfLines({"1 TIC's left for the next run", "2 DSC's left for the next run",
                                  shownArea(), "Deleting TIC's", "Deleting DSC's", "Deleting DSC's",
                                  ("Done: 1 area, 0 new entries, 0 dropped, 16380 TIC's and 16380 "
                                   "DSC's deleted, 0 areas passed over, 2 errors")}));
  EXPECT_EQ(result.err, "1 TIC's left for the next run\n2 DSC's left for the next run\n");
  EXPECT_EQ(result.status, 3);
  // The last in the order they were read: T9999.TIC sorts after the others.
  EXPECT_EQ(filesIn(board / "tic"), 1u);
  EXPECT_TRUE(testing::exists(board / "tic/T9999.TIC"));
  EXPECT_EQ(filesIn(board / "dsc"), 0u);
  // E0.DSC was the last one read.
  EXPECT_EQ(filesIn(board / "dsc/SUB"), 2u);
  EXPECT_FALSE(testing::exists(board / "dsc/SUB/E0.DSC"));
}

// DOS passes 126 characters of the text: a cut would run another command, so none runs.
TEST_F(HostileInputE2e, DosCommandThatDosWouldCutStartsNoArchiver) {
  writeFile(area() + "/FOO.ZIP", "archived\r\n");
  writeFile(board / "dsc/FOO.DSC", "OUT FILE FOO.ZIP\r\nSUBJ From the DSC\r\n");
  const std::string command = "touch " + board / "ran" + ";" + std::string(80, ' ') + "cp";
  RunResult result = runBoard(testing::kavrenDosExe(), "DSCDIR " + board / "dsc" + "\r\n",
                              "ZIP " + command + "\r\n");
  EXPECT_EQ(result.out,
            banner() + crlfLines({shownArea(),
                                  testing::nameColumn("FOO.ZIP") +
                                      " : Command too long for the interpreter",
                                  "Description extracted",
                                  ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 "
                                   "DSC's deleted, 0 areas passed over, 0 errors")}));
  EXPECT_EQ(readFile(area() + "/FILES.BBS"), "FOO.ZIP      [00] From the DSC\r\n");
  EXPECT_FALSE(testing::exists(board / "ran"));
}

}  // namespace
}  // namespace kavren
