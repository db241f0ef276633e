// --check as the board's user sees the board: the lists, areas and directories that the run
// would write and that user cannot. Run as root, the tests take the user nobody; run as another
// user, they take their own, for whom the read-only directories are as closed.

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "support/scratch_board.h"

namespace kavren {
namespace {

using testing::writeFile;

class SetupCheckUserE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() == 0) {
      const passwd* nobody = getpwnam("nobody");
      if (nobody == nullptr) GTEST_SKIP() << "no user nobody to run the check as";
      user_ = testing::RunOptions::User{nobody->pw_uid, nobody->pw_gid};
    }
    // Open to everyone: the areas and the files the user may write.
    for (const char* area : {"open", "appended", "closed", "listed"}) {
      testing::makeDirectories(board_.path(area));
    }
    writeFile(board_.path("appended/FILES.BBS"), "");
    writeFile(board_.path("listed/FILES.BBS"), "");
    writeFile(board_.path("etc/board.lst"), board_.path("open") + "\r\n" + board_.path("appended") +
                                                "\r\n" + board_.path("closed") + "\r\n" +
                                                board_.path("listed") + "\r\n");
    writeFile(board_.path("etc/board.arc"), "");
    testing::makeDirectories(board_.path("tic"));
    testing::makeDirectories(board_.path("dsc"));
    setMode("", 0755);
    setMode("open", 0777);
    setMode("appended/FILES.BBS", 0666);
    // Closed to the user: read-only, the list whatever the user.
    for (const char* closed : {"appended", "closed", "listed", "tic", "dsc", "work"}) {
      setMode(closed, 0555);
    }
    setMode("listed/FILES.BBS", 0444);
  }

  void setMode(const std::string& name, mode_t mode) const {
    ASSERT_EQ(chmod(board_.path(name).c_str(), mode), 0) << name;
  }

  testing::RunResult check(const std::string& settings) const {
    writeFile(board_.path("etc/board.cfg"), settings);
    return board_.run({.environment = {{"TEMP", board_.start()}},
                       .arguments = {"--config", board_.path("etc/board.cfg"), "--check"},
                       .user = user_});
  }

  std::string cannotBeWritten(const std::string& what, const std::string& name) const {
    return "Error : " + what + " " + board_.path(name) + " cannot be written: Permission denied";
  }

  testing::ScratchBoard board_;
  std::optional<testing::RunOptions::User> user_;
};

// An area needs to be written when its list is missing or rewritten; TICDIR and DSCDIR when
// their files are deleted; TEMP always.
TEST_F(SetupCheckUserE2e, NamesWhatTheUserCannotWrite) {
  const std::string directories =
      "TICDIR " + board_.path("tic") + "\r\nDSCDIR " + board_.path("dsc") + "\r\n";
  const std::vector<std::string> head = {
      "Settings file named by --config; the lists are looked for beside it under its name",
      "Settings file: " + board_.path("etc/board.cfg"),
      "Area list: " + board_.path("etc/board.lst")};
  const std::vector<std::string> tail = {"TEMP: " + board_.path("work"),
                                         cannotBeWritten("TEMP", "work"),
                                         "Drive map: none, drive C: is the host's root"};
  const struct {
    std::string settings;
    std::vector<std::string> lines;
  } cases[] = {
      {directories,
       {cannotBeWritten("area", "closed"), cannotBeWritten("list", "listed/FILES.BBS"),
        "Archiver list: " + board_.path("etc/board.arc"), "TICDIR: " + board_.path("tic"),
        "DSCDIR: " + board_.path("dsc")}},
      {directories + "KILLMISSED Yes\r\nKILLTICS Used\r\nKILLDSC Yes\r\n",
       {cannotBeWritten("area", "appended"), cannotBeWritten("area", "closed"),
        cannotBeWritten("list", "listed/FILES.BBS"), cannotBeWritten("area", "listed"),
        "Archiver list: " + board_.path("etc/board.arc"), "TICDIR: " + board_.path("tic"),
        cannotBeWritten("TICDIR", "tic"), "DSCDIR: " + board_.path("dsc"),
        cannotBeWritten("DSCDIR", "dsc")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    std::vector<std::string> lines = head;
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.insert(lines.end(), tail.begin(), tail.end());
    testing::RunResult result = check(c.settings);
    EXPECT_EQ(result.out, testing::crlfLines(lines));
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
}  // namespace kavren
