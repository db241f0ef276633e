#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/collection.h"
#include "base/file_failure.h"
#include "base/result.h"
#include "base/shortfalls.h"
#include "base/text.h"
#include "config/settings.h"

namespace kavren {

// The area directories: upper case, no trailing backslash, sorted, no duplicates.
using AreaList = SortedTexts;

struct ArchiverRecord {
  Text extension;  // upper case, at most 3 characters, no point
  Text command;    // as written in the list: programs and options keep their case
};
using ArchiverList = Collection<ArchiverRecord>;

// The command that names kavren's own archive reader instead of a program, in any letter case:
// no archiver's command line can be it, as the shells read a leading < as a redirection.
inline constexpr std::string_view builtInReader = "<built-in>";
inline bool namesBuiltInReader(const Text& command) {
  return equalIgnoringCase(command.view(), builtInReader);
}

// The program that a command runs: its first word.
inline std::string_view commandProgram(const Text& command) {
  return command.view().substr(0, command.view().find(' '));
}

// Reads the area list (AREALIST) and the archiver list (ARCLIST). An area list that cannot
// be opened is reported (on standard error too) and is the failure after which the run is to
// end, the archiver list not read; a missing archiver list is reported only. An area line that
// names nothing is passed over as a shortfall (a blank one unsaid).
FileDone loadLists(const Settings& settings, AreaList& areas, ArchiverList& archivers,
                   Shortfalls& shortfalls);

// One line of a list for the set-up check: its number from 1 and its text as read.
struct ListLine {
  std::size_t number;
  Text text;
};
// One line of the area list for the set-up check: the line, and the area path the run takes
// from it.
struct AreaLine {
  ListLine line;
  Text area;
};
// The lines of the area list; the open's failure when the list cannot be opened.
Result<std::vector<AreaLine>> areaLines(const Text& areaList);
// The archiver list's non-empty commands; the open's failure when the list cannot be opened.
Result<std::vector<ListLine>> archiverCommands(const Text& arcList);

}  // namespace kavren
