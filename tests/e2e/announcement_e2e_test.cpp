// Runs both executables on a board that a file echo feeds: TIC files as tossers write them,
// each announcing a file of the one area, and the entry that each file gets from its TIC.

#include <algorithm>
#include <filesystem>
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

// A further line of an entry.
std::string further(const std::string& line) {
  return std::string(36, ' ') + line;
}

class AnnouncementE2e : public ::testing::TestWithParam<std::string> {
 protected:
  AnnouncementE2e() {
    board.listAreas({"area"});
    board.writeArchivers("");
  }

  bool dos() const { return GetParam() == testing::kavrenDosExe(); }
  std::string area() const { return board.area("area"); }

  // Puts the file in the area and its announcement in the TIC directory.
  void announce(const std::string& fileName, const std::string& tic) const {
    writeFile(area() + "/" + fileName, "");
    writeFile(board / ("tic/" + fileName.substr(0, fileName.find('.')) + ".TIC"), tic);
  }

  RunResult runBoard(const std::string& settings) const {
    board.writeSettings("TICDIR " + board / "tic\r\n" + settings);
    return board.run();
  }

  std::size_t entryLines() const {
    const std::string list = readFile(area() + "/FILES.BBS");
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n'));
  }

  testing::ScratchBoard board{{.executable = GetParam()}};
};

struct Announced {
  std::string fileName;
  std::string tic;
  std::vector<std::string> entry;
};

// In the order of the names, as the area is walked.
const std::vector<Announced> announcements = {
    // 8-bit text stays as it is.
    {"ART.ZIP",
     "File ART.ZIP\r\nLDesc \xdc\xdc\xdc ART \xdc\xdc\xdc\r\nLDesc \xb3 Caf\x82 cr\x8ame \xb3\r\n",
     {"ART.ZIP      [00] \xdc\xdc\xdc ART \xdc\xdc\xdc", further("\xb3 Caf\x82 cr\x8ame \xb3")}},
    // Keywords inside the Desc and LDesc values are words of the text.
    {"EDITOR.ZIP",
     "Area NEWUTILS\r\nAreadesc New utilities\r\nOrigin 2:5020/1\r\nFrom 2:5020/1\r\n"
     "To Sysop, 2:5020/2\r\nFile EDITOR.ZIP\r\nReplaces EDITOR.ZIP\r\n"
     "Desc File desc: edits the Desc and LDesc lines\r\n"
     "LDesc Not read, since Desc said something\r\nSize 12345\r\nCrc 1234ABCD\r\n"
     "Created by the Desc and File tosser 1.0\r\nPath 2:5020/1 946684800 Sat Jan 01 00:00:00 2000 "
     "UTC\r\n"
     "Seenby 2:5020/2\r\nPw SECRET\r\n",
     {"EDITOR.ZIP   [00] File desc: edits the Desc and LDesc lines"}},
    // A Desc at the end of its line says nothing: the LDesc lines describe the file.
    {"EMPTYD.ZIP",
     "File EMPTYD.ZIP\r\nDesc\r\nLDesc Taken from LDesc\r\nLDesc   and its second line\r\n",
     {"EMPTYD.ZIP   [00] Taken from LDesc", further("  and its second line")}},
    {"LDONLY.ZIP",
     "Area UTILS\r\nFile LDONLY.ZIP\r\nLDesc File manager with Desc support\r\nLDesc\r\n"
     "LDesc  - copies, moves\r\nSize 100\r\n",
     {"LDONLY.ZIP   [00] File manager with Desc support", further(" - copies, moves")}},
    // MAXDESCRIPTIONLINES is 3.
    {"MANY.ZIP",
     "File MANY.ZIP\r\nLDesc one\r\nLDesc two\r\nLDesc three\r\nLDesc four\r\nLDesc five\r\n",
     {"MANY.ZIP     [00] one", further("two"), further("three")}},
    {"NEWPROG.ZIP",
     "File NEWPROG.ZIP\r\nDesc New program\r\nLDesc see the File list\r\n",
     {"NEWPROG.ZIP  [00] New program"}},
    {"UNIX.ZIP",
     "Area UTILS\nFile UNIX.ZIP\nDesc Written with LF line ends\nLDesc Not read\nSize 100\n",
     {"UNIX.ZIP     [00] Written with LF line ends"}},
};

TEST_P(AnnouncementE2e, TossersTicFilesDescribeTheirFiles) {
  std::vector<std::string> screen = {board.shown("area")};
  std::vector<std::string> entries;
  for (const Announced& announced : announcements) {
    announce(announced.fileName, announced.tic);
    screen.push_back(testing::nameColumn(announced.fileName) + " : Description extracted");
    entries.insert(entries.end(), announced.entry.begin(), announced.entry.end());
  }
  screen.emplace_back("Deleting TIC's");

  RunResult result = runBoard("MAXDESCRIPTIONLINES 3\r\nKILLTICS USED\r\n");

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, banner() + crlfLines(screen) +
                            ("Done: 1 area, 7 new entries, 0 dropped, 7 TIC's and 0 DSC's deleted, "
                             "0 areas passed over, 0 errors\r\n"));
  EXPECT_EQ(readFile(area() + "/FILES.BBS"), crlfLines(entries));
  // Every file was found, so every TIC goes.
  EXPECT_TRUE(std::filesystem::is_empty(board / "tic"));
}

// kavren-dos keeps the low 16 bits of the number: 65538 is 2.
TEST_P(AnnouncementE2e, LongDescriptionStopsAtTheBuildsMaxDescriptionLines) {
  announce("A.ZIP", "File A.ZIP\r\nLDesc 1\r\nLDesc 2\r\nLDesc 3\r\nLDesc 4\r\n");
  EXPECT_EQ(runBoard("MAXDESCRIPTIONLINES 65538\r\n").status, 0);
  EXPECT_EQ(entryLines(), dos() ? 2u : 4u);
}

// kavren-dos's collections hold 16380 lines: the rest of a long description is dropped.
TEST_P(AnnouncementE2e, LongDescriptionStopsAtTheBuildsCollectionLimit) {
  std::string tic = "File A.ZIP\r\n";
  for (int i = 0; i < 16381; ++i) tic += "LDesc x\r\n";
  announce("A.ZIP", tic);
  EXPECT_EQ(runBoard("").status, 0);
  EXPECT_EQ(entryLines(), dos() ? 16380u : 16381u);
}

INSTANTIATE_TEST_SUITE_P(Builds, AnnouncementE2e,
                         ::testing::Values(testing::kavrenExe(), testing::kavrenDosExe()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return testing::executableName(info.index);
                         });

}  // namespace
}  // namespace kavren
