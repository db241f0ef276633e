// `kavren-dos`: 8.3 names split at their first point, 16-bit
// counts and collections, names cut to 79, Ctrl-C ends the run, failures on standard output.

#include <array>
#include <cstdio>
#include <limits>

#include "base/failure.h"
#include "base/path.h"
#include "host/build.h"
#include "host/build_rules.h"
#include "host/runtime.h"

namespace kavren::host {

namespace {

constexpr std::size_t pathLimit = 79;
constexpr std::size_t directoryLimit = 67;
constexpr std::size_t nameLength = 8;
constexpr std::size_t extensionLength = 3;
constexpr std::size_t itemLimit = 16380;

}  // namespace

PathParts splitPath(std::string_view path) {
  path = path.substr(0, pathLimit);
  std::size_t directory = directoryLength(path);
  std::string_view file = path.substr(directory);
  std::size_t point = file.find('.');
  if (point == std::string_view::npos) point = file.size();
  return {cut(path.substr(0, directory), directoryLimit), cut(file.substr(0, point), nameLength),
          cut(file.substr(point), extensionLength + 1)};
}

std::int32_t defaultMaxDescriptionLines() {
  return std::numeric_limits<std::int16_t>::max();
}
std::int32_t storedMaxDescriptionLines(std::int32_t converted) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(converted & 0xFFFF));
}

std::string_view programName() {
  return "kavren-dos";
}

namespace {

// Before main, so that every collection holds to the limit from its first item.
const bool failuresHandled =
    (installFailureHandling({.report = runtimeFailure, .itemLimit = itemLimit}), true);

}  // namespace

namespace build {

std::size_t nameLimit() {
  return pathLimit;
}
std::size_t commandTextLimit() {
  return 126;
}
bool environmentIgnoresCase() {
  return false;
}
bool interruptEndsRun() {
  return true;
}

// At most 8 characters, optionally a point and at most 3 more; no blank or control byte.
std::optional<std::string_view> searchName(std::string_view diskName, std::string& room) {
  std::size_t point = diskName.find('.');
  std::string_view stem = diskName.substr(0, point);
  std::string_view extension =
      point == std::string_view::npos ? std::string_view() : diskName.substr(point + 1);
  if (stem.empty() || stem.size() > nameLength || extension.size() > extensionLength) {
    return std::nullopt;
  }
  if (extension.find('.') != std::string_view::npos) return std::nullopt;
  for (char c : diskName) {
    if (static_cast<unsigned char>(c) <= ' ') return std::nullopt;
  }
  room.assign(diskName);
  for (char& c : room) c = upperCase(c);
  return room;
}

namespace {

// The name and extension as the 11 blank-padded characters of a directory entry; a `*` fills
// the rest of its part with `?`.
using EntryForm = std::array<char, nameLength + extensionLength>;

void fillPart(std::string_view part, char* out, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) out[i] = ' ';
  for (std::size_t i = 0; i < part.size() && i < length; ++i) {
    if (part[i] == '*') {
      for (; i < length; ++i) out[i] = '?';
      return;
    }
    out[i] = upperCase(part[i]);
  }
}

EntryForm entryForm(std::string_view text) {
  EntryForm form;
  std::size_t point = text.find('.');
  fillPart(text.substr(0, point), form.data(), nameLength);
  fillPart(point == std::string_view::npos ? std::string_view() : text.substr(point + 1),
           form.data() + nameLength, extensionLength);
  return form;
}

}  // namespace

// A `?` matches any character, also the padding blank: "FOO?" matches FOO.
bool wildcardMatches(std::string_view wildcard, std::string_view name) {
  EntryForm pattern = entryForm(wildcard);
  EntryForm entry = entryForm(name);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '?' && pattern[i] != entry[i]) return false;
  }
  return true;
}

bool exactName(std::string_view wildcard, std::string& exact) {
  if (holdsEither(wildcard, '*', '?')) return false;
  EntryForm form = entryForm(wildcard);
  std::string_view name(form.data(), nameLength);
  std::string_view extension(form.data() + nameLength, extensionLength);
  exact.assign(name.substr(0, name.find_last_not_of(' ') + 1));
  std::size_t extensionEnd = extension.find_last_not_of(' ');
  // Appended in place: GCC 12 sees a false overlap in a point joined to a new string.
  if (extensionEnd != std::string_view::npos) {
    exact.push_back('.');
    exact.append(extension.substr(0, extensionEnd + 1));
  }
  return true;
}

std::string failureReport(int code, std::uintptr_t address) {
  char report[64];
  std::snprintf(report, sizeof report, "Runtime error %03d at %04X:%04X.\r\n", code,
                static_cast<unsigned>((address >> 16) & 0xFFFFu),
                static_cast<unsigned>(address & 0xFFFFu));
  return report;
}

int failureReportDescriptor() {
  return 1;
}

}  // namespace build
}  // namespace kavren::host
