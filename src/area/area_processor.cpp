#include "area/area_processor.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "area/entry_writer.h"
#include "base/failure.h"
#include "base/path.h"
#include "filesbbs/entry_name.h"
#include "filesbbs/files_bbs_file.h"
#include "filesbbs/files_bbs_writer.h"
#include "filesbbs/line_reader.h"
#include "filesbbs/listed_names.h"
#include "host/directory.h"
#include "host/directory_listing.h"
#include "host/locks.h"
#include "host/runtime.h"

namespace kavren {

namespace {

using host::SearchMask;

// Whether the listed name's file exists; `found` is set to the entry when the name was looked up
// as it stands. The listing finds names ignoring case.
bool listedFileExists(const host::DirectoryListing& listing, const Text& directory,
                      std::string_view name, std::optional<host::DirectoryEntry>& found) {
  found.reset();
  if (holdsEither(name, '\\', '/')) {
    return !host::search(joinPath(directory, name), SearchMask::files).empty();
  }
  // A name with wildcards finds no entry as it stands; only then is it matched.
  found = listing.exactMatch(name, SearchMask::files);
  if (found) return true;
  return holdsEither(name, '*', '?') && listing.anyMatch(name, SearchMask::files);
}

// kavren-dos counts an area's files and listed names in collections that hold only so many.
FileFailure tooManyNames(const Text& directory) {
  return FileFailure{joinPath(directory, filesBbsName), FileStep::tooMany, {}};
}

// Reading the list: learns the listed names that exist and reports the missing ones; with
// KILLMISSED, drops every line that belongs to a missing file's entry. A line's first 255
// characters take part in the tests.
class FilesBbsCheck {
 public:
  FilesBbsCheck(const Settings& settings, const Text& directory,
                const host::DirectoryListing& listing, ListedNames& listed)
      : settings_(settings), directory_(directory), listing_(listing), listed_(listed) {}

  // The entries of missing files dropped.
  std::size_t dropped() const { return dropped_; }

  FileDone read(FilesBbsWriter& list) {
    LineReader& reading = list.reading();
    while (const std::optional<std::string_view> start = reading.nextStart(Text::limit)) {
      if (!check(*start, list.tempName())) return list.abandon(tooManyNames(directory_));
      FileDone decided = settings_.killMissed && missing_ ? list.drop() : list.keep();
      if (!decided) return decided;
    }
    return list.linesRead();
  }

 private:
  // False when the name is one more than the listed names can hold. The temporary list, once
  // made, is no file that the list names.
  bool check(std::string_view tested, std::string_view tempName) {
    const auto name = entryName(tested);
    if (!name) return true;
    std::optional<host::DirectoryEntry> found;
    missing_ =
        equalIgnoringCase(*name, tempName) || !listedFileExists(listing_, directory_, *name, found);
    if (missing_ && settings_.killMissed) ++dropped_;
    if (!missing_) return listed_.add(*name, found);
    if (settings_.logMissed) {
      host::writeLine("Deleting missing file '" + upperCase(*name).str() + "'");
    }
    return true;
  }

  const Settings& settings_;
  const Text& directory_;
  const host::DirectoryListing& listing_;
  ListedNames& listed_;
  bool missing_ = false;
  std::size_t dropped_ = 0;
};

// Finds the area's list, checks it, drops the missing files' entries when KILLMISSED is on, and
// opens it for the new entries; the failure when the list cannot be handled.
Result<std::unique_ptr<FilesBbsWriter>, FileFailure> openList(
    Board& board, const host::Directory& area, const Text& directory,
    host::DirectoryListing& listing, ListedNames& listed, std::size_t& dropped) {
  Result<FilesBbsFile, FileFailure> found = findFilesBbs(board.areas, area, directory, listing);
  if (!found) return found.failure();
  // Its rewrite would drop the other area's entries, whose files are not in this one.
  if (board.settings.killMissed && !found->inArea) {
    return FileFailure{found->named, FileStep::otherList, {}, {}, found->linkedArea};
  }
  Result<std::unique_ptr<FilesBbsWriter>, FileFailure> list =
      FilesBbsWriter::open(std::move(*found), listing, board.shortfalls);
  if (!list) return list;
  FilesBbsCheck check(board.settings, directory, listing, listed);
  if (FileDone read = check.read(**list); !read) return read.failure();
  dropped = check.dropped();
  return list;
}

// The files that take a line of the run's output, in the order a search returns them: every
// file the list lacks, and under LOGSKIPPED the listed ones too. Each file of the area marks
// the announcements that describe it as used.
std::vector<host::DirectoryEntry> filesToReport(Board& board, const host::DirectoryListing& listing,
                                                const ListedNames& listed) {
  std::vector<host::DirectoryEntry> reported;
  const bool announced = board.dscs.count() > 0 || board.tics.count() > 0;
  const auto visit = [&](const host::DirectoryEntry& file) {
    const std::string_view name = listing.upperName(file);
    if (announced) {
      board.dscs.markUsed(name);
      board.tics.markUsed(name);
    }
    if (name.starts_with("FILES.")) return;
    if (board.settings.logSkipped || !listed.contains(file, name)) reported.push_back(file);
  };
  listing.forEachEntry(SearchMask::files, visit);
  host::DirectoryListing::inSearchOrder(reported);
  return reported;
}

// The list is opened for writing only when a file is to be entered; the failure when it
// cannot be.
FileDone enterFiles(Board& board, const Text& directory, const host::DirectoryListing& listing,
                    const ListedNames& listed, FilesBbsWriter& list) {
  const std::vector<host::DirectoryEntry> reported = filesToReport(board, listing, listed);
  const bool entering = std::ranges::any_of(reported, [&](const host::DirectoryEntry& file) {
    return !listed.contains(file, listing.upperName(file)) && canBeListed(file.name);
  });
  if (entering) {
    if (FileDone opened = list.openForEntries(); !opened) return opened;
  }
  DescriptionLines lines;
  for (const host::DirectoryEntry& file : reported) {
    const std::string_view name = listing.upperName(file);
    auto prefix = [&] { return nameColumn(cut(name, 12)) + " : "; };
    if (listed.contains(file, name)) {
      if (board.settings.logSkipped) {
        host::writeLine(prefix() + "Already in " + std::string(filesBbsName) + ", skipped");
      }
    } else if (!canBeListed(file.name)) {
      host::writeLine(prefix() + "Name cannot be listed");
    } else if (const std::optional<Text> path = wholeFilePath(directory, name); !path) {
      host::writeLine(prefix() + "Path too long to be listed");
    } else {
      host::write(prefix());
      const NewFile newFile{*path, listing.hostPathOfEntry(file), file.name};
      host::writeLine(writeEntry(newFile, board, list, lines));
    }
  }
  return std::monostate{};
}

// The announcements of the files of an area that could not be handled stay for the run that
// handles it.
void keepAnnouncements(const Text& directory, Board& board) {
  if (board.dscs.count() == 0 && board.tics.count() == 0) return;
  const host::DirectoryListing listing = host::DirectoryListing::read(directory.str());
  listing.forEachEntry(SearchMask::files, [&](const host::DirectoryEntry& file) {
    board.dscs.markKept(listing.upperName(file));
    board.tics.markKept(listing.upperName(file));
  });
}

Result<AreaChanges, FileFailure> updateArea(const Text& directory, Board& board) {
  host::writeLine("Processing directory " + directory.str());
  // Out at once: a run that hangs or is killed in this area shows where it stood.
  host::flushOutput();
  // Taken before the directory and its list are read: a run started beside this one waits
  // here and then sees the area as this run leaves it.
  const auto lock = host::DirectoryLock::take(directory);
  if (!lock) return FileFailure{joinPath(directory, filesBbsName), FileStep::open, lock.failure()};
  host::DirectoryListing listing = host::DirectoryListing::read((*lock)->directory());
  if (listing.fileCount() > collectionLimit()) return tooManyNames(directory);
  ListedNames listed(listing);
  AreaChanges changes;
  Result<std::unique_ptr<FilesBbsWriter>, FileFailure> list =
      openList(board, (*lock)->directory(), directory, listing, listed, changes.dropped);
  if (!list) return list.failure();
  if (FileDone entered = enterFiles(board, directory, listing, listed, **list); !entered) {
    return entered.failure();
  }
  if (FileDone finished = (*list)->finish(); !finished) return finished.failure();
  changes.entered = (*list)->entries();
  return changes;
}

}  // namespace

Result<AreaChanges, FileFailure> processArea(const Text& directory, Board& board) {
  Result<AreaChanges, FileFailure> updated = updateArea(directory, board);
  if (!updated) keepAnnouncements(directory, board);
  return updated;
}

}  // namespace kavren
