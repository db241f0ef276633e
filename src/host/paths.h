#pragma once

// Drives, directories and host paths. kavren's paths are texts: `\` and `/` both separate
// components, `X:` names a drive, and every component is found without regard to letter case.

#include <string>
#include <string_view>

#include "base/text.h"

namespace kavren::host {

// Drive numbers: 0 is A. `noDrive` is the host root when no drive holds the start directory.
inline constexpr int noDrive = -1;
int currentDrive();
// Makes the drive current when it exists; otherwise nothing changes.
void selectDrive(int drive);
// The current directory of the current drive: no drive letter, no leading backslash.
Text currentDirectory();
// Results are ignored by every caller, as the run goes on wherever it is.
void changeDirectory(std::string_view path);

// The path as the host spells it: absolute, each existing component as it stands on disk.
// Empty when the path names an unmapped drive.
std::string hostPath(std::string_view path);
// The path as a sysop finds it on disk (its host path); as written when it maps to no host path.
std::string shownPath(std::string_view path);

// Whether open, search and run take the path whole: neither the build's name limit (79 for
// kavren-dos, 255 for kavren) nor a NUL byte cuts it into another name.
bool namedWhole(std::string_view path);

// True when the host path holds a character that the command interpreter reads as syntax even
// inside commandArgument's quotes: none on POSIX (a NUL aside, which no name holds), % and " for
// cmd.exe.
bool holdsCommandSyntax(std::string_view hostPath);

// The host path as one argument of the interpreter's command line, every character standing for
// itself: in single quotes for a POSIX shell (each ' as '\''), in double quotes for cmd.exe.
std::string commandArgument(std::string_view hostPath);

}  // namespace kavren::host
