#pragma once

// Running the command interpreter for an archiver.

#include <string_view>

#include "base/result.h"

namespace kavren::platform {

// Runs the command interpreter with a DOS-style argument text (" /c " command " > nul") and
// waits for it. Fails with the system's error number when it could not start (ENOENT when the
// interpreter path is empty or names nothing). Standard output is flushed first.
Done runCommand(std::string_view interpreter, std::string_view argumentText);

// Whether the program is there for the interpreter to start: a host path holding a separator
// as it stands, any other name on the search path (PATH).
bool programFound(std::string_view program);

}  // namespace kavren::platform
