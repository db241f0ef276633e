// The run's start and end in the kavren build: output, environment, own path, failures.

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "host/build.h"
#include "host/build_rules.h"
#include "host/host_state.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/runtime.h"
#include "host/stop.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::HostState;
using testing::ScratchDir;
using testing::writeFile;

TEST(SplitPath, LastPointAndNoCuts) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  };
  std::string longName(120, 'n');
  // A point inside the directory, as in /srv/a.b/, starts no extension, and a drive without a
  // backslash counts as the directory. The name of 120 letters must come back whole.
  for (const Case& c : {Case{"C:\\TOOLS\\KAVREN.EXE", "C:\\TOOLS\\", "KAVREN", ".EXE"},
                        Case{"/srv/a.b/file.tar.gz", "/srv/a.b/", "file.tar", ".gz"},
                        Case{"D:FOO.ZIPX", "D:", "FOO", ".ZIPX"}, Case{"NOEXT", "", "NOEXT", ""},
                        Case{longName.c_str(), "", longName.c_str(), ""}}) {
    PathParts parts = splitPath(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(MaxDescriptionLines, ThirtyTwoBits) {
  EXPECT_EQ(defaultMaxDescriptionLines(), 2147483647);
  // 70000 does not fit in 16 bits, so it shows that the stored value is not narrowed.
  EXPECT_EQ(storedMaxDescriptionLines(70000), 70000);
}

TEST(Environment, NamesIgnoreCase) {
  HostState state;
  state.set("KavrenProbe", "value");
  // With the upper-case name unset, a value found under it can only come from KavrenProbe, by a
  // comparison that ignores case.
  state.unset("KAVRENPROBE");
  EXPECT_EQ(environment("KAVRENPROBE"), "value");
  EXPECT_EQ(environment("KavrenProbe"), "value");
  EXPECT_EQ(environment("KAVRENABSENT"), "");
}

TEST(OwnPath, InvokedPathMadeAbsoluteWithoutResolvingLinks) {
  ScratchDir dir;
  writeFile(dir / "real/program", "");
  writeFile(dir / "first/kavren", "");
  testing::makeDirectories(dir / "second");
  ASSERT_EQ(chmod((dir / "real/program").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir / "real/program").c_str(), (dir / "second/kavren").c_str()), 0);
  std::string path = dir / "first" + ":" + dir / "second";
  // first/kavren is not executable: the link in second is the program as invoked.
  EXPECT_EQ(native::locateProgram("kavren", path, "/w"), dir / "second/kavren");
  // A name with a slash is not searched for: a relative one is joined to the working directory, an
  // absolute one is given back as it is. Neither file has to exist, while a bare name found
  // nowhere gives an empty path.
  EXPECT_EQ(native::locateProgram("bin/kavren", path, "/w"), "/w/bin/kavren");
  EXPECT_EQ(native::locateProgram("/srv/bbs/kavren", path, "/w"), "/srv/bbs/kavren");
  EXPECT_EQ(native::locateProgram("absent", path, "/w"), "");
  EXPECT_EQ(native::locateProgram("kavren", "", "/w"), "");
}

// A child that was started as `argv0` with PATH set: 0 when its own path is `expected`.
int ownPathAs(const std::string& argv0, const std::string& searchPath,
              const std::string& expected) {
  // This changes the environment of the whole process, so the function is called only inside the
  // child of a death test. PATH has to be in place before start.
  setenv("PATH", searchPath.c_str(), 1);
  start(argv0.c_str());
  return ownPath() == Text(expected) ? 0 : 1;
}

TEST(OwnPath, FoundOnThePathOrAsTheRunningProgram) {
  ScratchDir dir;
  writeFile(dir / "bin/kavren", "");
  ASSERT_EQ(chmod((dir / "bin/kavren").c_str(), 0755), 0);
  EXPECT_EXIT(std::_Exit(ownPathAs("kavren", dir / "bin", dir / "bin/kavren")),
              ::testing::ExitedWithCode(0), "");
  // readlink writes no terminating zero; the cleared buffer and the one byte held back supply it.
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // No "absent" is on the path, so the answer falls back to the running executable, which the
  // child shares with this process.
  EXPECT_EXIT(std::_Exit(ownPathAs("absent", dir / "bin", self)), ::testing::ExitedWithCode(0), "");
}

// A death test matches standard error only, so standard output is first moved there. "rest" has no
// line end and nothing flushes it explicitly: it must still come out when std::exit ends the run.
TEST(StandardOutput, LinesEndWithCrLfAndReachTheEndOfTheRun) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        start("kavren");
        writeLine("first");
        write("rest");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^first\r\nrest$");
}

// A control character in a name reaches the screen as a question mark, on either stream, also one
// encoded in UTF-8 (C2 9B is the one-character start of a terminal's control sequence); a lone byte
// of 80 to 9F is a letter of the DOS code pages and stays.
TEST(StandardOutput, ControlCharactersShownAsQuestionMarks) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // In the second case C2 9B is two bytes but gives one question mark. In the third, C2 A0 and C3
  // 9B are ordinary letters or signs and the last C2 has no partner, so all stay. In the fourth,
  // the first C2 is followed by another C2 and stays, while the second pairs with 9D. The split
  // literal keeps the digit 2 out of the hex escape.
  const Case cases[] = {
      {"A\x1b[2J\x7f", "A?[2J?"},
      {"A\xc2\x9b"
       "2J\xc2\x80\xc2\x9f",
       "A?2J??"},
      {"\x80\x9b\x9f\xc2\xa0\xc3\x9b\xc2", "\x80\x9b\x9f\xc2\xa0\xc3\x9b\xc2"},
      {"\xc2\xc2\x9d", "\xc2?"},
  };
  for (const Case& c : cases) {
    // Output still buffered from before would otherwise land in the capture.
    native::flushOutput();
    ::testing::internal::CaptureStdout();
    writeLine(c.text);
    // The line may still be in the host layer's buffer, which the capture does not see.
    native::flushOutput();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.shown + "\r\n") << c.text;
    ::testing::internal::CaptureStderr();
    // Lines on standard error end with a bare line feed, those on standard output with CR LF.
    writeErrorStream(c.text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown + "\n") << c.text;
  }
}

TEST(RuntimeFailure, ReportedOnStandardErrorWithEightHexDigits) {
  // The address is filled with zeros to eight digits, but the number is not padded: failure 5 is
  // shown as "5".
  EXPECT_EQ(build::failureReport(203, 0x0040A1B2), "Runtime error 203 at 0040A1B2.\r\n");
  EXPECT_EQ(build::failureReport(5, 0xFFFFFFFF), "Runtime error 5 at FFFFFFFF.\r\n");
  EXPECT_EXIT(runtimeFailure(failureBadIndex), ::testing::ExitedWithCode(213),
              "^Runtime error 213 at [0-9A-F]{8}\\.\r\n$");
}

TEST(RuntimeFailure, NoMemoryIsFailure203) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's operator new reports the failure without the new handler";
#endif
  // start has to come first, for the failure to be reported as 203. Half the address range is more
  // than can be allocated; status 1 or 2 would mean that operator new had returned.
  EXPECT_EXIT(
      {
        start("kavren");
        void* never = ::operator new(static_cast<std::size_t>(-1) / 2);
        std::_Exit(never == nullptr ? 1 : 2);
      },
      ::testing::ExitedWithCode(203), "^Runtime error 203 at ");
}

// The registered removal is made, the forgotten one not, before the line.
TEST(Stop, ASignalEndsTheRunAtTheNextCallAfterItsRemovals) {
  // The status is 128 plus the signal's number, so SIGTERM (15) gives 143. Raising the signal does
  // not end the run by itself: currentDrive does, and status 7 would show that it went unnoticed.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          start("kavren");
          const RemovalAtStop kept = removeAtStop([] { std::fputs("removed\n", stderr); });
          {
            const RemovalAtStop gone = removeAtStop([] { std::fputs("forgotten\n", stderr); });
          }
          std::raise(signal);
          currentDrive();
          std::_Exit(7);
        },
        ::testing::ExitedWithCode(128 + signal),
        "^removed\nStopped by signal " + std::to_string(signal) + "\n$");
  }
}

}  // namespace
}  // namespace kavren::host
