#pragma once

// What the two builds do differently, behind the host code they share: build_long_names.cpp
// gives `kavren`, build_8dot3_names.cpp gives `kavren-dos`; CMake compiles one into each
// executable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"

namespace kavren::host::build {

// Paths handed to open, search, run and the byte stream are cut to this length.
std::size_t nameLimit();
// The command interpreter's argument text is cut to this length.
std::size_t commandTextLimit();

bool environmentIgnoresCase();

// The name a directory search returns for an entry stored as `diskName`, a view of it or of
// `room`, which a listing reuses for every entry; none when the build cannot see the entry.
std::optional<std::string_view> searchName(std::string_view diskName, std::string& room);
// Whether a returned name matches the wildcard; letter case is ignored.
bool wildcardMatches(std::string_view wildcard, std::string_view name);
// Sets `exact` to the one upper-cased name a wildcard without wildcard characters can match,
// for a lookup; false for a wildcard.
bool exactName(std::string_view wildcard, std::string& exact);

// The runtime failure report, line end included, and the descriptor it goes to.
std::string failureReport(int code, std::uintptr_t address);
int failureReportDescriptor();

// Whether Ctrl-C ends the run the DOS way, at the next host call with status 255 and no word,
// rather than as any other stop by signal.
bool interruptEndsRun();

}  // namespace kavren::host::build
