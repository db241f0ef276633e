#pragma once

#include <string>
#include <string_view>

namespace kavren {

// What the command line asks for.
enum class Request { run, preview, check, usage, version, misuse };

struct CommandLine {
  Request request = Request::run;
  std::string settingsFile;  // named by --config; empty for the one beside the program
  std::string mistake;       // for misuse, what was not understood: "unknown argument 'check'"
};

// Every argument must be a known option, each at most once, and one of --dry-run, --check,
// --help and --version at most: anything else is a misuse, on which nothing is read or
// written.
CommandLine readCommandLine(int argc, const char* const argv[]);

// The texts, LF-ended like any Unix tool's, for the executable of that name.
std::string usageText(std::string_view programName);
std::string versionText(std::string_view programName);

}  // namespace kavren
