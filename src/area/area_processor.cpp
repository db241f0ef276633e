#include "area/area_processor.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "area/entry_name.h"
#include "area/entry_writer.h"
#include "area/listed_names.h"
#include "base/collection.h"
#include "base/path.h"
#include "platform/files.h"
#include "platform/listing.h"
#include "platform/locks.h"
#include "platform/paths.h"
#include "platform/reading.h"
#include "platform/runtime.h"

namespace kavren {

namespace {

using platform::SearchMask;

constexpr std::string_view listName = "FILES.BBS";
constexpr std::string_view tempName = "$KAVREN$.TMP";

// The name the file has on disk now, for keeping the area's listing true to kavren's writes.
std::string diskName(const Text& path) {
  const std::string host = platform::hostPath(path);
  return host.substr(directoryLength(host));
}

// Whether the listed name's file exists; `found` is set to the entry when the name was looked up
// as it stands. The listing finds names ignoring case.
bool listedFileExists(const platform::Listing& listing, const Text& directory,
                      std::string_view name, const platform::Match*& found) {
  found = nullptr;
  if (std::ranges::any_of(name, isSeparator)) {
    return !platform::search(joinPath(directory, name), SearchMask::files).empty();
  }
  if (holdsEither(name, '*', '?')) return listing.anyMatch(name, SearchMask::files);
  found = listing.exactMatch(name, SearchMask::files);
  return found != nullptr;
}

// Reading the list: learns the listed names that exist and reports the missing ones; with a
// temporary list, copies every line that does not belong to a missing file's entry.
class ListCheck {
 public:
  ListCheck(bool logMissed, const Text& directory, const platform::Listing& listing,
            ListedNames& listed)
      : logMissed_(logMissed), directory_(directory), listing_(listing), listed_(listed) {}

  void read(platform::LineReader& reader, platform::OutputFile* kept) {
    std::string line;
    // A list of zero bytes still gives one empty line.
    bool gotLine = reader.next(line);
    do {
      lastLineOpen_ = gotLine && !reader.lastLineEnded();
      check(std::string_view(line).substr(0, Text::limit));
      if (kept != nullptr && !missing_) {
        kept->copy(line);
        kept->copy(platform::lineEnd(reader.style()));
      }
    } while ((gotLine = reader.next(line)));
  }

  // Whether the list's last line was left without its line end.
  bool lastLineOpen() const { return lastLineOpen_; }

 private:
  void check(std::string_view tested) {
    const auto name = entryName(tested);
    if (!name || *name == tempName) return;
    const platform::Match* found = nullptr;
    missing_ = !listedFileExists(listing_, directory_, *name, found);
    if (!missing_) {
      listed_.add(*name, found);
    } else if (logMissed_) {
      platform::writeLine("Deleting missing file '" + upperCase(*name).str() + "'");
    }
  }

  bool logMissed_;
  const Text& directory_;
  const platform::Listing& listing_;
  ListedNames& listed_;
  bool missing_ = false;
  bool lastLineOpen_ = false;
};

// One of the area's own files: as kavren names it, and the path to open or create it by (the
// host path the listing can tell, so that the path is not looked for letter case again).
struct OwnFile {
  OwnFile(const platform::Listing& listing, const Text& directory, std::string_view name)
      : named(joinPath(directory, name)), path(listing.pathToName(named)) {}

  FileFailure failed(FileStep step, Failure why) const { return {named, step, why}; }

  Text named;
  Text path;
};

// A failed rewrite leaves the list as it was and ends the run.
FileFailure abandonRewrite(std::unique_ptr<platform::OutputFile> temp, const Text& tempPath,
                           FileFailure failure) {
  temp.reset();
  static_cast<void>(platform::deleteFile(tempPath));
  return failure;
}

Result<EntryList, FileFailure> appendTo(const OwnFile& listFile, platform::LineStyle style,
                                        bool lastLineOpen) {
  auto list = platform::OutputFile::append(listFile.path);
  if (!list) return listFile.failed(FileStep::reopen, list.failure());
  const bool stillOpen = lastLineOpen && (*list)->lastByte() != -1;
  return EntryList(std::move(*list), style, stillOpen);
}

// Checks the area's list, rewrites it without the missing files' entries when KILLMISSED is
// on, and opens it for the new entries; the failure when the list cannot be handled.
Result<EntryList, FileFailure> openList(const Board& board, const Text& directory,
                                        platform::Listing& listing, ListedNames& listed) {
  const OwnFile listFile(listing, directory, listName);
  platform::LineReader reader(listFile.path);
  if (!reader.status()) {
    if (reader.status().failure().error != ENOENT) {
      return listFile.failed(FileStep::open, reader.status().failure());
    }
    auto created = platform::OutputFile::create(listFile.path);
    if (!created) return listFile.failed(FileStep::create, created.failure());
    listing.recordCreated(diskName(listFile.path));
    return EntryList(std::move(*created), platform::LineStyle::crlf, false);
  }

  ListCheck check(board.settings.logMissed, directory, listing, listed);
  if (!board.settings.killMissed) {
    check.read(reader, nullptr);
    if (!reader.status()) return listFile.failed(FileStep::read, reader.status().failure());
    return appendTo(listFile, reader.style(), check.lastLineOpen());
  }

  const OwnFile tempFile(listing, directory, tempName);
  auto created = platform::OutputFile::create(tempFile.path);
  if (!created) return tempFile.failed(FileStep::create, created.failure());
  std::unique_ptr<platform::OutputFile> temp = std::move(*created);
  const std::string tempOnDisk = diskName(tempFile.path);
  listing.recordCreated(tempOnDisk);
  check.read(reader, temp.get());
  if (!reader.status()) {
    return abandonRewrite(std::move(temp), tempFile.path,
                          listFile.failed(FileStep::read, reader.status().failure()));
  }
  if (const Done finished = temp->finish(); !finished) {
    return abandonRewrite(std::move(temp), tempFile.path,
                          tempFile.failed(FileStep::write, finished.failure()));
  }
  if (const Done replaced = platform::replaceFile(tempFile.path, listFile.path); !replaced) {
    return abandonRewrite(std::move(temp), tempFile.path,
                          listFile.failed(FileStep::replace, replaced.failure()));
  }
  listing.recordRemoved(tempOnDisk);
  return appendTo(listFile, reader.style(), false);
}

void enterFiles(Board& board, const Text& directory, const platform::Listing& listing,
                const ListedNames& listed, EntryList& list) {
  DescriptionLines lines;
  listing.forEachMatch("*.*", SearchMask::files, [&](const platform::Match& file) {
    const std::string_view name = listing.upperName(file);
    board.dscs.markUsed(name);
    board.tics.markUsed(name);
    if (name.starts_with("FILES.")) return;

    auto prefix = [&] { return nameColumn(cut(name, 12)) + " : "; };
    if (listed.contains(file, name)) {
      if (board.settings.logSkipped) {
        platform::writeLine(prefix() + "Already in " + std::string(listName) + ", skipped");
      }
    } else if (!canBeListed(name)) {
      platform::writeLine(prefix() + "Name cannot be listed");
    } else {
      platform::write(prefix());
      const NewFile newFile{joinPath(directory, name), listing.hostPathOfEntry(file)};
      platform::writeLine(writeEntry(newFile, board, list, lines));
    }
  });
}

}  // namespace

FileDone processArea(const Text& directory, Board& board) {
  platform::writeLine("Processing directory " + directory.str());
  // Out at once: a run that hangs or is killed in this area shows where it stood.
  platform::flushOutput();
  // Taken before the directory and its list are read: a run started beside this one waits
  // here and then sees the area as this run leaves it.
  const platform::DirectoryLock lock(directory);
  platform::Listing listing = platform::Listing::read(directory);
  ListedNames listed(listing);
  Result<EntryList, FileFailure> list = openList(board, directory, listing, listed);
  if (!list) return list.failure();
  enterFiles(board, directory, listing, listed, *list);
  return std::monostate{};
}

}  // namespace kavren
