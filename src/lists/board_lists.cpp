#include "lists/board_lists.h"

#include <string_view>

#include "base/path.h"
#include "config/token_reader.h"
#include "platform/listing.h"
#include "platform/runtime.h"

namespace kavren {

namespace {

// An area line as a directory path: a `*` goes with everything after it and the character
// before it ('C:\FILES\*.*' names C:\FILES), and one trailing separator goes.
Text areaPath(Text line) {
  std::size_t star = line.view().find('*');
  if (star != std::string_view::npos) line.cutTo(star == 0 ? 0 : star - 1);
  if (!line.empty() && isSeparator(line.back())) line.pop_back();
  return line;
}

// Any entry counts, a plain file too.
bool exists(const Text& path) {
  return !path.empty() &&
         !platform::search(path, platform::SearchMask::filesAndDirectories).empty();
}

void reportMissing(const Text& path) {
  platform::writeLine("Error : " + path.str() + " not found");
}

FileDone readAreaList(const Text& path, AreaList& areas) {
  TokenReader reader(path);
  if (!reader.opened()) {
    reportMissing(path);
    return FileFailure{path, FileStep::open, reader.status().failure()};
  }
  do {
    Text area = areaPath(reader.readLine(LineCase::upper));
    if (exists(area)) areas.insert(area, NoValue{});
  } while (reader.ok());
  return std::monostate{};
}

// A file ending in a line end gives one more record, made of the NUL word and an empty
// command; no file's extension equals it, so it never runs.
void readArchiverList(const Text& path, ArchiverList& archivers) {
  TokenReader reader(path);
  if (!reader.opened()) {
    reportMissing(path);
    return;
  }
  do {
    Text extension = cut(reader.readWord(), 3);
    archivers.append({extension, reader.readLine(LineCase::asWritten)});
  } while (reader.ok());
}

}  // namespace

FileDone loadLists(const Settings& settings, AreaList& areas, ArchiverList& archivers) {
  FileDone read = readAreaList(settings.areaList, areas);
  if (read) readArchiverList(settings.arcList, archivers);
  return read;
}

}  // namespace kavren
