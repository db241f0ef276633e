// Running commands through cmd.exe: the argument text reaches the interpreter as it stands,
// a quoted path as itself, and the characters cmd.exe reads as syntax in quotes keep a path out
// of any command.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "host/paths.h"
#include "host/process.h"
#include "host/result_support.h"
#include "host/win32/test_support.h"
#include "support/scratch.h"

namespace kavren::host {
namespace {

using testing::errorOf;

using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

std::string interpreter() {
  const char* comspec = std::getenv("COMSPEC");
  return comspec == nullptr ? "" : comspec;
}

// A script that writes the arguments it was given, as an archiver line would run it.
TEST(Win32RunCommand, CmdRunsTheTextAfterSlashCAndDiscardsTheOutput) {
  ScratchDir dir;
  writeFile(dir / "args.cmd", "@echo [%1][%2][%3]> " + testing::backslashed(dir / "args.txt") +
                                  "\r\n@echo shown on no screen\r\n");
  const std::string text = " /c " + testing::backslashed(dir / "args.cmd") + " -o " +
                           testing::backslashed(dir / "A.ZIP") + " FILE_ID.DIZ > nul";
  EXPECT_EQ(errorOf(runCommand(interpreter(), text)), 0);
  EXPECT_EQ(readFile(dir / "args.txt"),
            "[-o][" + testing::backslashed(dir / "A.ZIP") + "][FILE_ID.DIZ]\r\n");
}

TEST(Win32RunCommand, AMissingInterpreterReportsTheSystemsCode) {
  ScratchDir dir;
  EXPECT_EQ(errorOf(runCommand("", " /c echo > nul")), ENOENT);
  EXPECT_EQ(errorOf(runCommand(dir / "none.exe", " /c echo > nul")), ENOENT);
}

// In double quotes cmd.exe reads every character of a name as itself but % and ".
TEST(Win32CommandSyntax, OnlyPerCentAndQuoteStayCommandSyntax) {
  ScratchDir dir;
  for (const std::string name :
       {"A B.ZIP", "A&B|C<D>E^F(1)!X!,;=G.ZIP", "ROB'S {GAME} [1]#$~.ZIP", "\xC4RGER.ZIP"}) {
    EXPECT_FALSE(holdsCommandSyntax("C:\\BBS\\" + name)) << name;
    const std::string text = " /c echo " + commandArgument(name) + "> " +
                             testing::backslashed(dir / "out.txt") + "& rem > nul";
    EXPECT_EQ(errorOf(runCommand(interpreter(), text)), 0);
    EXPECT_EQ(readFile(dir / "out.txt"), "\"" + name + "\"\r\n") << name;
  }
  for (const char* syntax : {"A%PATH%.ZIP", "A\"B.ZIP"}) {
    EXPECT_TRUE(holdsCommandSyntax(syntax)) << syntax;
  }
}

}  // namespace
}  // namespace kavren::host
