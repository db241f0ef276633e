// Running the command interpreter: the DOS-style argument text as a shell's -c, with a
// recording script in place of the shell (on a real disk).

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "host/process.h"
#include "host/result_support.h"
#include "host/runtime.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::errorOf;

using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

// A descriptor of the test process (standard input or output) on a file while it lives.
class Redirected {
 public:
  // The fields are initialised in declaration order, so the original descriptor is duplicated into
  // saved_ before dup2 points fd_ at the file.
  Redirected(int fd, const std::string& path, int flags)
      : fd_(fd), saved_(dup(fd)), file_(open(path.c_str(), flags, 0644)) {
    dup2(file_, fd_);
  }
  ~Redirected() {
    // Putting the original back first also drops fd_'s hold on the file; the two spare descriptors
    // are closed after that.
    dup2(saved_, fd_);
    close(saved_);
    close(file_);
  }

 private:
  int fd_;
  int saved_;
  int file_;
};

constexpr int toFile = O_WRONLY | O_CREAT | O_TRUNC;

class RunCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // printf repeats its format for each argument, so the record starts
    // "<interpreter>|-c|<command>|". The bracketed line is what standard input gave, and the
    // capture file follows as it stood while the script ran.
    writeFile(interpreter,
              "#!/bin/sh\n{ printf '%s|' \"$0\" \"$@\"; echo; read line; echo \"[$line]\"; cat " +
                  capture + "; } > " + record + "\n");
    ASSERT_EQ(chmod(interpreter.c_str(), 0755), 0);
  }

  // Declared first because the three paths below are built from it.
  ScratchDir dir;
  std::string interpreter = dir / "shell";
  std::string record = dir / "record";
  std::string capture = dir / "capture";
};

TEST_F(RunCommand, ArgumentTextBecomesTheShellsCommand) {
  struct Case {
    const char* text;
    const char* command;
  };
  // The leading " /c " goes and nul becomes /dev/null; text with neither, such as "plain", still
  // gets the redirection added.
  for (const Case& c : {Case{" /c UNZIP -o /x/FOO.ZIP FILE_ID.DIZ > nul",
                             "UNZIP -o /x/FOO.ZIP FILE_ID.DIZ > /dev/null"},
                        Case{"plain", "plain > /dev/null"}}) {
    // The script's cat needs this file; empty, it adds nothing after "[]".
    writeFile(capture, "");
    // Were the test's own standard input handed on, the record would show "[yes]".
    writeFile(dir / "answer", "yes\n");
    Redirected input(0, dir / "answer", O_RDONLY);
    EXPECT_EQ(errorOf(runCommand(interpreter, c.text)), 0);
    // Standard input is the null device: a question finds no answer and the run goes on.
    EXPECT_EQ(readFile(record), interpreter + "|-c|" + c.command + "|\n[]\n");
  }
}

TEST_F(RunCommand, StandardOutputIsFlushedFirst) {
  {
    Redirected output(1, capture, toFile);
    // The script copies the capture file while it runs, so this text reaches the record only if it
    // was flushed before the start.
    write("pending line");
    EXPECT_EQ(errorOf(runCommand(interpreter, " /c x > nul")), 0);
  }
  EXPECT_EQ(readFile(record).substr(readFile(record).find("[]\n") + 3), "pending line");
}

TEST_F(RunCommand, TheShellSendsTheCommandsOutputToTheNullDevice) {
  {
    Redirected output(1, capture, toFile);
    EXPECT_EQ(errorOf(runCommand("/bin/sh", " /c echo child > nul")), 0);
  }
  EXPECT_EQ(readFile(capture), "");
}

TEST_F(RunCommand, StartFailureGivesTheErrorNumber) {
  // This file gets no execute permission, so the start is refused with EACCES, as it is for a
  // directory.
  writeFile(dir / "plain", "");
  testing::makeDirectories(dir / "sub");
  EXPECT_EQ(errorOf(runCommand("", " /c x > nul")), ENOENT);
  EXPECT_EQ(errorOf(runCommand(dir / "missing", " /c x > nul")), ENOENT);
  EXPECT_EQ(errorOf(runCommand("Q:\\COMMAND.COM", " /c x > nul")), ENOENT);
  EXPECT_EQ(errorOf(runCommand(dir / "plain", " /c x > nul")), EACCES);
  EXPECT_EQ(errorOf(runCommand(dir / "sub", " /c x > nul")), EACCES);
}

TEST_F(RunCommand, TheCommandWritesNoFileBeyondTheLimit) {
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  // One byte over the limit makes truncate fail after it has created the file, hence the recorded
  // size of 0.
  const std::string size = std::to_string(archiverFileSizeLimit + 1);
  EXPECT_EQ(errorOf(runCommand("/bin/sh",
                               " /c truncate -s " + size + " big; stat -c %s big >size; : > nul",
                               {dir.path()})),
            0);
  EXPECT_EQ(readFile(dir / "size"), "0\n");
  rlimit after{};
  getrlimit(RLIMIT_FSIZE, &after);
  EXPECT_EQ(after.rlim_cur, before.rlim_cur);
}

// A process that left the command's session is ended with it all the same.
TEST_F(RunCommand, NothingTheCommandStartedOutlivesIt) {
  // exec keeps the shell's process number, so pid names the sleep itself. The loop holds the
  // command open until that number is written.
  ASSERT_EQ(errorOf(runCommand("/bin/sh",
                               " /c setsid sh -c 'echo $$ >pid; exec sleep 30' & "
                               "while [ ! -s pid ]; do :; done > nul",
                               {dir.path()})),
            0);
  const pid_t left = std::stoi(readFile(dir / "pid"));
  // Signal 0 delivers nothing and only asks whether the process exists.
  const bool alive = kill(left, 0) == 0;
  if (alive) kill(left, SIGKILL);
  EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace kavren::host
