// --dry-run on scratch boards: it prints the lines, and ends with the status, of the run that
// follows it, and leaves every file and directory of the board as it was, bytes, mode and
// modification time alike.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::makeDirectories;
using testing::RunResult;
using testing::writeFile;

// Every entry under the directory with its mode, modification time and bytes (a link's
// target): the board as it stands, down to what a write would change.
std::map<std::string, std::string> stateOf(const std::string& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    const std::string path = entry.path().string();
    struct stat status;
    lstat(path.c_str(), &status);
    std::string state = std::to_string(status.st_mode) + " " +
                        std::to_string(status.st_mtim.tv_sec) + "." +
                        std::to_string(status.st_mtim.tv_nsec) + " ";
    if (entry.is_symlink()) {
      state += "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      state += testing::readFile(path);
    }
    entries[path] = state;
  }
  return entries;
}

struct Board {
  const char* title;
  const char* settings;  // after TICDIR and DSCDIR
  void (*prepare)(const std::string& area1);
  int status;
};

void PrintTo(const Board& board, std::ostream* out) {
  *out << board.title;
}

// The board under board/, the run started in work/, where the archivers run:
// area1 with a list that names a file that is gone and a listed one, and a new file for each
// source of a description; area2 without a list.
class PreviewE2e : public ::testing::TestWithParam<Board> {
 protected:
  PreviewE2e() {
    board.listAreas({"area1", "area2"});
    writeFile(board / "unzip.sh", "grep -q '^diz' \"$1\" && cp \"$1\" \"$2\"\n");
    board.writeArchivers("ZIP sh " + board / "unzip.sh" + "\r\n");
    writeFile(board.area("area1") + "/FILES.BBS",
              "GONE.ZIP     [00] Gone\r\n  and its second line\r\nLISTED.ZIP   [00] Listed\r\n");
    writeFile(board.area("area1") + "/LISTED.ZIP", "");
    writeFile(board.area("area1") + "/TICKED.ZIP", "diz not read\r\n");
    writeFile(board.area("area1") + "/PACKED.ZIP", "diz from the archive\r\n");
    writeFile(board.area("area1") + "/DESCRIBED.ZIP", "nothing inside\r\n");
    writeFile(board.area("area1") + "/PLAIN.TXT", "");
    writeFile(board.area("area2") + "/OTHER.TXT", "");
    writeFile(board / "tic/TICKED.TIC", "File TICKED.ZIP\r\nDesc from the tic\r\n");
    writeFile(board / "tic/AWAY.TIC", "File AWAY.ZIP\r\n");
    writeFile(board / "dsc/sub/D.DSC", "OUT FILE DESCRIBED.ZIP\r\nSUBJ from the dsc\r\n");
    writeFile(board / "dsc/AWAY.DSC", "OUT FILE AWAY.ZIP\r\n");
    board.writeSettings("TICDIR " + board / "tic" + "\r\nDSCDIR " + board / "dsc" + "\r\n" +
                        GetParam().settings);
    GetParam().prepare(board.area("area1"));
  }

  RunResult run(const std::vector<std::string>& arguments) const {
    return board.run({.environment = {{"TEMP", board.start()}}, .arguments = arguments});
  }

  testing::ScratchBoard board{{.board = "board"}};
};

TEST_P(PreviewE2e, PrintsTheRunsLinesAndLeavesTheBoard) {
  const auto before = stateOf(board.path("board"));
  const auto workBefore = stateOf(board.start());

  const RunResult preview = run({"--dry-run"});

  EXPECT_EQ(stateOf(board.path("board")), before);
  // The archivers ran in directories of their own, which went with what they left.
  EXPECT_EQ(stateOf(board.start()), workBefore);
  const RunResult real = run({});
  EXPECT_EQ(preview.out, real.out);
  EXPECT_EQ(preview.err, real.err);
  EXPECT_EQ(preview.status, GetParam().status);
  EXPECT_EQ(real.status, GetParam().status);
  // A run that goes through changes the board: the preview had something to leave alone.
  if (real.status == 0) {
    EXPECT_NE(stateOf(board.path("board")), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, PreviewE2e,
    ::testing::Values(
        Board{"EveryChange", "KILLMISSED Yes\r\nKILLTICS Used\r\nKILLDSC Used\r\n",
              [](const std::string&) {}, 0},
        Board{"EveryAnnouncementDeleted", "KILLTICS Yes\r\nKILLDSC Yes\r\n",
              [](const std::string&) {}, 0},
        // New entries go in front of a Ctrl-Z with more than 128 bytes behind it, and the
        // rewrite copies that tail: the preview reads what both would copy.
        Board{"ListJoinedByACopy", "KILLMISSED Yes\r\n",
              [](const std::string& area) {
                std::ofstream(area + "/FILES.BBS", std::ios::app)
                    << '\x1a' << std::string(200, 't');
              },
              0},
        Board{"ReadOnlyList", "KILLMISSED Yes\r\nKILLTICS Used\r\n",
              [](const std::string& area) { chmod((area + "/FILES.BBS").c_str(), 0444); }, 1},
        Board{"TemporaryFileInTheWay", "KILLMISSED Yes\r\n",
              [](const std::string& area) { makeDirectories(area + "/$KAVREN$.TMP/keep"); }, 1},
        Board{"AreaThatIsAPlainFile", "",
              [](const std::string& area) {
                std::filesystem::remove_all(area);
                writeFile(area, "");
              },
              1}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
}  // namespace kavren
