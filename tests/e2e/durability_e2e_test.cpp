// Runs kavren under strace on a board whose TIC announcements go once their files are listed:
// every list that the run changed is on disk before the first announcement is deleted, so
// that a crash cannot lose an entry whose description has gone with its TIC file.

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

// The system calls that write a list to disk, rename it and delete a file.
constexpr const char* traced = "trace=fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat";

std::vector<std::string> linesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first traced call that names the system call and holds every one of the texts; the
// number of calls when none does.
std::size_t firstCall(const std::vector<std::string>& calls, const std::string& call,
                      const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    bool holds = calls[i].find(" " + call) != std::string::npos;
    for (const std::string& text : texts) holds = holds && calls[i].find(text) != std::string::npos;
    if (holds) return i;
  }
  return calls.size();
}

TEST(DurabilityE2e, ListsAreOnDiskBeforeAnAnnouncementIsDeleted) {
  if (!testing::shell("strace -f -o /dev/null true")) {
    GTEST_SKIP() << "strace is missing or may not trace here";
  }
  const testing::ScratchBoard board;
  // area1 only gets the entry its TIC describes; area2's list loses the entry of a file gone.
  writeFile(board / "area1/FILES.BBS", "OLD.ZIP   Old\r\n");
  writeFile(board / "area1/OLD.ZIP", "");
  writeFile(board / "area1/NEW.ZIP", "");
  writeFile(board / "tic/NEW.TIC", "File NEW.ZIP\r\nDesc From the tic\r\n");
  writeFile(board / "area2/FILES.BBS", "GONE.ZIP  Gone\r\nKEPT.ZIP  Kept\r\n");
  writeFile(board / "area2/KEPT.ZIP", "");
  board.listAreas({"area1", "area2"});
  board.writeSettings("TICDIR " + board / "tic\r\nKILLTICS Used\r\nKILLMISSED Yes\r\n");
  board.writeArchivers("");

  // strace -y names each descriptor's file: the list, the temporary list, the directory. Under
  // a sanitizer build the leak check is left out: it cannot run beneath a tracer.
  const std::string trace = board / "trace";
  const testing::RunResult result =
      board.runScript(std::string("ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                                  "exec strace -f -y -o \"$1\" -e ") +
                          traced + " \"$0\"",
                      {.arguments = {trace}});

  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile(board / "area1/FILES.BBS"),
            "OLD.ZIP   Old\r\nNEW.ZIP      [00] From the tic\r\n");
  EXPECT_EQ(readFile(board / "area2/FILES.BBS"), "KEPT.ZIP  Kept\r\n");
  EXPECT_FALSE(testing::exists(board / "tic/NEW.TIC"));
  const std::vector<std::string> calls = linesOf(trace);
  const std::size_t ticDeleted = firstCall(calls, "unlink", {"NEW.TIC"});
  const std::size_t appendSynced = firstCall(calls, "fsync(", {"area1/FILES.BBS>"});
  const std::size_t tempSynced = firstCall(calls, "fsync(", {"area2/$KAVREN$.TMP>"});
  const std::size_t renamed = firstCall(calls, "rename", {"$KAVREN$.TMP", "FILES.BBS"});
  const std::size_t directorySynced = firstCall(calls, "fsync(", {"area2>)"});
  ASSERT_LT(ticDeleted, calls.size()) << readFile(trace);
  EXPECT_LT(appendSynced, ticDeleted) << readFile(trace);
  EXPECT_LT(tempSynced, renamed) << readFile(trace);
  EXPECT_LT(renamed, directorySynced) << readFile(trace);
  EXPECT_LT(directorySynced, ticDeleted) << readFile(trace);
}

}  // namespace
}  // namespace kavren
