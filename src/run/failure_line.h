#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/file_failure.h"

namespace kavren {

// The line that says which board file could not be handled, what could not be done to it and
// the system's reason. The file is named by its host path, as a sysop finds it on disk: the
// path kavren built may be drive-mapped, relative to the TEMP directory or spelled in another
// letter case.
std::string failureLine(const FileFailure& failure);

// The start of a mistake found on one line of a companion file: "PATH line N: ".
std::string atLine(std::string_view path, std::size_t number);

}  // namespace kavren
