// Where standard output and standard error lead to one file, pipe or terminal, an error line of
// the run is written once; where that is the journal's stream, every line carries its priority.

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

// A run that ends at once on its missing area list, both streams going to one file.
class ErrorStreamE2e : public ::testing::TestWithParam<std::string> {
 protected:
  std::string runIntoOneFile(const std::string& journalStream) const {
    testing::writeFile(board_ / "board.cfg", "");
    testing::RunOptions options;
    options.arguments = {"--config", board_ / "board.cfg"};
    if (!journalStream.empty()) options.environment = {{"JOURNAL_STREAM", journalStream}};
    const int run = board_.launch(options, output());
    EXPECT_EQ(testing::finish(run), 1);
    return testing::readFile(output());
  }

  std::string output() const { return board_ / "output"; }

  // The journal's name of the output file, "device:inode", as systemd sets it.
  std::string streamName(long inodeOffset = 0) const {
    testing::writeFile(output(), "");
    struct stat status;
    EXPECT_EQ(stat(output().c_str(), &status), 0);
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino + inodeOffset);
  }

  std::string errorLine() const { return "Error : " + board_ / "board.lst" + " not found"; }

  testing::ScratchBoard board_{{.executable = GetParam()}};
};

TEST_P(ErrorStreamE2e, AnErrorLineIsWrittenOnceToAFileBothStreamsShare) {
  EXPECT_EQ(runIntoOneFile(""), testing::banner() + errorLine() + "\r\n" +
                                    ("Done: 0 areas, 0 new entries, 0 dropped, 0 TIC's and 0 DSC's "
                                     "deleted, 0 areas passed over, 1 error\r\n"));
  EXPECT_EQ(runIntoOneFile(streamName(1)),
            testing::banner() + errorLine() + "\r\n" +
                ("Done: 0 areas, 0 new entries, 0 dropped, 0 TIC's and 0 DSC's deleted, 0 areas "
                 "passed over, 1 error\r\n"));
}

TEST_P(ErrorStreamE2e, TheJournalGetsEachLineWithItsPriority) {
  const std::string info = "<6>";
  EXPECT_EQ(runIntoOneFile(streamName()),
            testing::crlfLines({info,
                                info + "Ombrelist V1.51 - keeps the FILES.BBS lists of the "
                                       "file areas",
                                info + std::string(72, '-')}) +
                "<3>" + errorLine() + "\n" + info +
                ("Done: 0 areas, 0 new entries, 0 dropped, 0 TIC's and 0 DSC's deleted, 0 areas "
                 "passed over, 1 error\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Builds, ErrorStreamE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
