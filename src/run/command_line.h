#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavren {

// A run reads no command line. Only `--help` or `--version` as the first argument asks for a
// text instead, so that a sysop who tries them does not start a run over the board.
std::optional<std::string> requestedText(int argc, const char* const argv[]);

// The texts, LF-ended like any Unix tool's, for the executable of that name.
std::string usageText(std::string_view programName);
std::string versionText(std::string_view programName);

}  // namespace kavren
