// The kavren-dos build's differences: path split, 16-bit counts, collection limit, failure
// report, Ctrl-C, environment names and the command text limit.

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "host/build.h"
#include "host/build_rules.h"
#include "host/host_state.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/result_support.h"
#include "host/runtime.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::errorOf;

using testing::HostState;
using testing::ScratchDir;
using testing::writeFile;

TEST(DosSplitPath, FirstPointAndDosCuts) {
  struct Case {
    std::string path;
    std::string directory;
    const char* name;
    const char* extension;
  };
  std::string deep = "C:\\" + std::string(70, 'd') + "\\";
  for (const Case& c :
       {Case{"C:\\AREA\\FILE.TAR.GZ", "C:\\AREA\\", "FILE", ".TAR"},
        Case{"LONGFILENAME.ZIPX", "", "LONGFILE", ".ZIP"}, Case{"D:FOO", "D:", "FOO", ""},
        Case{deep + "A.ZIP", deep.substr(0, 67), "A", ".ZIP"},
        // The path is cut to 79 first: the name loses its extension.
        Case{deep + "ABCDEF.ZIP", deep.substr(0, 67), "ABCDE", ""}}) {
    PathParts parts = splitPath(c.path);
    EXPECT_EQ(parts.directory.str(), c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(DosMaxDescriptionLines, LowSixteenBitsReadSigned) {
  EXPECT_EQ(defaultMaxDescriptionLines(), 32767);
  EXPECT_EQ(storedMaxDescriptionLines(70000), 4464);
  EXPECT_EQ(storedMaxDescriptionLines(40000), -25536);
  EXPECT_EQ(storedMaxDescriptionLines(-1), -1);
}

TEST(DosEnvironment, NamesMatchExactly) {
  HostState state;
  state.set("KavrenProbe", "value");
  state.unset("KAVRENPROBE");
  EXPECT_EQ(environment("KavrenProbe"), "value");
  EXPECT_EQ(environment("KAVRENPROBE"), "");
}

// The report goes to standard output: the child's standard output is moved to the standard
// error that the test reads, which is itself put aside.
void failOnStandardOutput(std::size_t count) {
  dup2(2, 1);
  close(2);
  admitItem(count);
  std::_Exit(0);
}

TEST(DosCollections, ItemBeyond16380IsFailure214OnStandardOutput) {
  EXPECT_EXIT(failOnStandardOutput(16379), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(failOnStandardOutput(16380), ::testing::ExitedWithCode(214),
              "^Runtime error 214 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$");
  EXPECT_EQ(build::failureReport(5, 0x001A2B3C4D), "Runtime error 005 at 1A2B:3C4D.\r\n");
}

TEST(DosInterrupt, CtrlCEndsTheRunAtTheNextCallWithStatus255) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        start("kavren-dos");
        writeLine("written before");
        std::raise(SIGINT);
        currentDrive();
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(255), "^written before\r\n$");
}

// Only Ctrl-C ends the run the DOS way; a stop asked by the system is said.
TEST(DosInterrupt, TermStopsTheRunAsInKavren) {
  EXPECT_EXIT(
      {
        start("kavren-dos");
        std::raise(SIGTERM);
        currentDrive();
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(143), "^Stopped by signal 15\n$");
}

// DOS cuts the text at 126 characters: a cut text is another command, and runs nothing.
TEST(DosRunCommand, ArgumentTextThatTheCutWouldShortenStartsNothing) {
  ScratchDir dir;
  std::string shell = dir / "shell";
  writeFile(shell, "#!/bin/sh\nprintf '%s' \"$2\" > " + dir / "record" + "\n");
  ASSERT_EQ(chmod(shell.c_str(), 0755), 0);
  for (const std::size_t length : {126u, 127u}) {
    const std::string text = " /c " + std::string(length - 10, 'p') + " > nul";
    ASSERT_EQ(text.size(), length);
    const Result<CommandRun> ran = runCommand(shell, text);
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->end, length == 126 ? CommandEnd::finished : CommandEnd::tooLong);
    EXPECT_EQ(testing::exists(dir / "record"), length == 126);
    std::filesystem::remove(dir / "record");
  }
}

}  // namespace
}  // namespace kavren::host
