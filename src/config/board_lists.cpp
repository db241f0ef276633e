#include "config/board_lists.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "base/shortfalls.h"
#include "config/token_reader.h"
#include "host/directory_listing.h"
#include "host/paths.h"
#include "host/runtime.h"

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

// Whether anything stands at an area path, a plain file too, as a search for it finds. Asked of
// the parent directory's listing, read once for the lines that share it (on most boards all of
// them, side by side): each line is then one lookup, not a resolution of its parent's path and
// a walk of the parent's entries.
class AreaCheck {
 public:
  bool exists(const Text& path) {
    if (path.empty()) return false;
    // A search takes such a path cut, and so as another name.
    if (!host::namedWhole(path)) {
      return !host::search(path, host::SearchMask::filesAndDirectories).empty();
    }
    const std::size_t split = directoryLength(path);
    const std::string_view parent = path.view().substr(0, split);
    if (!parent_ || parent != parent_->view()) {
      parent_ = Text(parent);
      listing_ = host::DirectoryListing::read(parent);
    }
    return listing_.anyMatch(path.view().substr(split), host::SearchMask::filesAndDirectories);
  }

 private:
  std::optional<Text> parent_;  // the directory of `listing_`, as the area lines name it
  host::DirectoryListing listing_;
};

std::string notFound(const Text& path) {
  return "Error : " + path.str() + " not found";
}

// Hands each line of the area list to `visit` as the run reads it (text upper-cased, the line
// it began on, whether more follows); the failure when the list cannot be opened. A read that
// fails later ends the lines as the end of the file would.
template <class Visit>
Done forEachAreaLine(const Text& path, Visit visit) {
  TokenReader reader(path);
  if (!reader.status()) return reader.status();
  do {
    const Text line = reader.readLine(LineCase::upper);
    visit(line, reader.lastLine(), !reader.ended());
  } while (!reader.ended());
  return done();
}

// The same for the archiver list: extension, command as written and the line it began on. A
// file ending in a line end gives one more record, made of the NUL word and an empty command;
// no file's extension equals it, so it never runs.
template <class Visit>
Done forEachArchiverLine(const Text& path, Visit visit) {
  TokenReader reader(path);
  if (!reader.status()) return reader.status();
  do {
    Text extension = cut(reader.readWord(), 3);
    const std::size_t line = reader.lastLine();
    visit(extension, reader.readLine(LineCase::asWritten), line);
  } while (!reader.ended());
  return done();
}

FileDone readAreaList(const Text& path, AreaList& areas, Shortfalls& shortfalls) {
  AreaCheck check;
  const Done read = forEachAreaLine(path, [&](const Text& line, std::size_t, bool) {
    Text area = areaPath(line);
    if (check.exists(area)) {
      areas.insert(area, NoValue{});
    } else if (!line.empty()) {
      // A line that a `*` leaves empty is named as written: its path would be the working one.
      const std::string named = area.empty() ? line.str() : host::shownPath(area.view());
      shortfalls.add("Error : area " + named + " not found, passed over");
    }
  });
  if (!read) {
    host::writeErrorLine(notFound(path));  // the run ends on it: the journal shows why
    return FileFailure{path, FileStep::open, read.failure()};
  }
  return std::monostate{};
}

void readArchiverList(const Text& path, ArchiverList& archivers) {
  const Done read =
      forEachArchiverLine(path, [&](const Text& extension, const Text& command, std::size_t) {
        archivers.append({extension, command});
      });
  if (!read) host::writeLine(notFound(path));
}

}  // namespace

Result<std::vector<AreaLine>> areaLines(const Text& areaList) {
  std::vector<AreaLine> lines;
  const Done read = forEachAreaLine(areaList, [&](const Text& line, std::size_t number, bool more) {
    const bool pastLastLine = !more && line.empty();
    if (!pastLastLine) lines.push_back({{number, line}, areaPath(line)});
  });
  if (!read) return read.failure();
  return lines;
}

Result<std::vector<ListLine>> archiverCommands(const Text& arcList) {
  std::vector<ListLine> lines;
  const Done read =
      forEachArchiverLine(arcList, [&](const Text&, const Text& command, std::size_t number) {
        if (!command.empty()) lines.push_back({number, command});
      });
  if (!read) return read.failure();
  return lines;
}

FileDone loadLists(const Settings& settings, AreaList& areas, ArchiverList& archivers,
                   Shortfalls& shortfalls) {
  FileDone read = readAreaList(settings.areaList, areas, shortfalls);
  if (read) readArchiverList(settings.arcList, archivers);
  return read;
}

}  // namespace kavren
