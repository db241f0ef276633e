// The line of examples/cron.d/kavren, run by sh as cron runs it on a scratch board: kavren's
// exit status is the line's, standard error (what cron mails) holds the error lines alone, and
// the log gets a dated line and the screen lines of each run.

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::readFile;
using testing::writeFile;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

// The command of the example's one line, after its five time fields and the user, with the
// scratch board's paths in place of the example's.
std::string cronCommand(const testing::ScratchBoard& board) {
  std::istringstream file(readFile(KAVREN_SOURCE_DIR "/examples/cron.d/kavren"));
  std::string line;
  while (std::getline(file, line) && (line.empty() || line.front() == '#')) {
  }
  std::istringstream fields(line);
  std::string field;
  for (int i = 0; i < 6; ++i) fields >> field;
  std::string command;
  std::getline(fields >> std::ws, command);
  replaceAll(command, "/srv/bbs/work", board.start());
  replaceAll(command, "/srv/bbs/kavren.log", board / "kavren.log");
  replaceAll(command, "/etc/kavren/kavren.cfg", board / "etc/kavren.cfg");
  replaceAll(command, "/usr/bin/kavren", board.link());
  return command;
}

std::string thisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return std::to_string(local.tm_year + 1900);
}

TEST(NightlyRunE2e, TheCronLineKeepsTheStatusAndMailsOnlyTheErrorLines) {
  const testing::ScratchBoard board;
  writeFile(board / "etc/kavren.cfg", "");
  writeFile(board / "etc/kavren.arc", "");
  writeFile(board / "area/NEW.TXT", "new\r\n");
  const std::string command = cronCommand(board);
  // cron reads a % as a line end.
  ASSERT_EQ(command.find('%'), std::string::npos) << command;
  const std::string missing = "Error : " + board / "etc/kavren.lst" + " not found";
  const struct {
    const char* title;
    std::string areaList;  // empty for none
    int status;
    std::string err;
    std::string screen;
  } cases[] = {
      {"clean", board / "area\r\n", 0, "",
       testing::banner() +
           testing::crlfLines({board.shown("area"), "NEW.TXT      : No description found",
                               ("Done: 1 area, 1 new entry, 0 dropped, 0 TIC's and 0 DSC's "
                                "deleted, 0 areas passed over, 0 errors")})},
      {"failing", "", 1, missing + "\n",
       testing::banner() +
           testing::crlfLines({missing, ("Done: 0 areas, 0 new entries, 0 dropped, 0 TIC's "
                                         "and 0 DSC's deleted, 0 areas passed over, 1 "
                                         "error")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    std::filesystem::remove(board / "etc/kavren.lst");
    if (!c.areaList.empty()) writeFile(board / "etc/kavren.lst", c.areaList);
    const std::size_t logged =
        testing::exists(board / "kavren.log") ? readFile(board / "kavren.log").size() : 0;
    testing::RunResult result = board.runScript(command);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    const std::string log = readFile(board / "kavren.log").substr(logged);
    const std::size_t dateEnd = log.find('\n');
    ASSERT_NE(dateEnd, std::string::npos) << log;
    EXPECT_NE(log.substr(0, dateEnd).find(thisYear()), std::string::npos) << log;
    EXPECT_EQ(log.substr(dateEnd + 1), c.screen);
  }
}

}  // namespace
}  // namespace kavren
