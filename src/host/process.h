#pragma once

// Running the command interpreter for an archiver.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "base/text.h"

namespace kavren::host {

// The largest file a command may write (larger writes fail, and the system ends the writer):
// the run reads 64 KiB of a FILE_ID.DIZ, and a bomb of an archive must not fill the disk.
inline constexpr std::uint64_t archiverFileSizeLimit = std::uint64_t{64} << 20;

// How a command that was started, or refused, ended.
enum class CommandEnd {
  finished,  // it ended by itself, with the exit status of CommandRun
  timedOut,  // it ran past its time limit and its whole process group was ended
  tooLong,   // its argument text is longer than the build passes whole: nothing was started
};

// Where and for how long a command runs.
struct CommandPlace {
  std::string_view directory;   // the host directory it starts in; empty for the working one
  std::uint32_t timeLimit = 0;  // in seconds; 0 for none
};

// How a command ended, and the interpreter's exit status when it finished.
struct CommandRun {
  CommandEnd end = CommandEnd::finished;
  int exitStatus = 0;
};

// Runs the command interpreter with a DOS-style argument text (" /c " command " > nul") and
// waits for it, in a process group of its own. Fails with the system's error number when it
// could not start (ENOENT when the interpreter path is empty or names nothing). An argument
// text that the build would cut starts nothing: a cut text is another command. Standard output
// is flushed first.
Result<CommandRun> runCommand(std::string_view interpreter, std::string_view argumentText,
                              const CommandPlace& place = {});

// Whether the interpreter's exit status says that it found no such command or could not run
// it: a POSIX shell's 127 and 126, cmd.exe's 9009.
bool commandNotFound(int exitStatus);

// The interpreter that runs the archivers: COMSPEC, or the host's own where it is unset or
// empty (/bin/sh on POSIX, which never sets COMSPEC; none on Windows, which always does).
Text commandInterpreter();

// Whether the program is there for the interpreter to start: a host path holding a separator
// as it stands, any other name on the search path (PATH).
bool programFound(std::string_view program);

}  // namespace kavren::host
