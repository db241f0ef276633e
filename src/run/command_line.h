#pragma once

#include <string>
#include <string_view>

namespace kavren {

// What the command line asks for. A run reads no arguments but its first option; any other
// argument that begins with "-" is a mistake, on which nothing is read or written.
enum class Request { run, preview, check, usage, version, misuse };

// Arguments that do not begin with "-" are ignored, as a run has always ignored them.
Request readCommandLine(int argc, const char* const argv[]);

// The texts, LF-ended like any Unix tool's, for the executable of that name.
std::string usageText(std::string_view programName);
std::string versionText(std::string_view programName);

}  // namespace kavren
