// `kavren`: long names split at their last point, 32-bit
// counts, names returned as stored, Ctrl-C a stop like any signal, failures reported on standard error.

#include <cstdio>
#include <limits>

#include "base/failure.h"
#include "base/path.h"
#include "host/build.h"
#include "host/build_rules.h"
#include "host/runtime.h"

namespace kavren::host {

PathParts splitPath(std::string_view path) {
  std::size_t directory = directoryLength(path);
  std::string_view file = path.substr(directory);
  std::size_t point = file.rfind('.');
  if (point == std::string_view::npos) point = file.size();
  return {Text(path.substr(0, directory)), Text(file.substr(0, point)), Text(file.substr(point))};
}

std::int32_t defaultMaxDescriptionLines() {
  return std::numeric_limits<std::int32_t>::max();
}
std::int32_t storedMaxDescriptionLines(std::int32_t converted) {
  return converted;
}

std::string_view programName() {
  return "kavren";
}

namespace {

// Before main, so that a failure in any collection is reported in this build's format.
const bool failuresHandled = (installFailureHandling({.report = runtimeFailure}), true);

}  // namespace

namespace build {

std::size_t nameLimit() {
  return Text::limit;
}
std::size_t commandTextLimit() {
  return std::string_view::npos;
}
bool environmentIgnoresCase() {
  return true;
}
bool interruptEndsRun() {
  return false;
}

std::optional<std::string_view> searchName(std::string_view diskName, std::string& /*room*/) {
  return diskName.substr(0, Text::limit);
}

namespace {

bool hasWildcards(std::string_view wildcard) {
  return holdsEither(wildcard, '*', '?');
}

// `*` any run of characters, points included; `?` exactly one character.
bool globMatches(std::string_view pattern, std::string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      starName = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || upperCase(pattern[p]) == upperCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// A trailing ".*" also matches a name without that point, so "*.*" matches every name.
bool wildcardMatches(std::string_view wildcard, std::string_view name) {
  if (globMatches(wildcard, name)) return true;
  return wildcard.ends_with(".*") && globMatches(wildcard.substr(0, wildcard.size() - 2), name);
}

bool exactName(std::string_view wildcard, std::string& exact) {
  if (hasWildcards(wildcard)) return false;
  const std::string_view name = wildcard.substr(0, Text::limit);
  exact.resize(name.size());
  char* upper = exact.data();
  for (const char c : name) *upper++ = upperCase(c);
  return true;
}

std::string failureReport(int code, std::uintptr_t address) {
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %d at %08X.\r\n", code,
                static_cast<unsigned>(address & 0xFFFFFFFFu));
  return report;
}

int failureReportDescriptor() {
  return 2;
}

}  // namespace build
}  // namespace kavren::host
