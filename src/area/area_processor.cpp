#include "area/area_processor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filesbbs/entry_name.h"
#include "area/entry_writer.h"
#include "filesbbs/listed_names.h"
#include "base/collection.h"
#include "base/path.h"
#include "host/directory.h"
#include "host/files.h"
#include "host/listing.h"
#include "host/locks.h"
#include "host/paths.h"
#include "host/reading.h"
#include "host/runtime.h"

namespace kavren {

namespace {

using host::SearchMask;

constexpr std::string_view listName = "FILES.BBS";
constexpr std::string_view tempName = "$KAVREN$.TMP";

// The name that resolving the path reaches on disk, or is created under.
std::string diskName(const Text& path) {
  const std::string host = host::hostPath(path);
  return host.substr(directoryLength(host));
}

// The same for `path`, the listing's directory joined with a name, as the listing tells it.
std::string nameOnDisk(const host::Listing& listing, const Text& path) {
  std::optional<std::string> reached =
      listing.nameReached(path.view().substr(directoryLength(path)));
  return reached ? std::move(*reached) : diskName(path);
}

// Whether the listed name's file exists; `found` is set to the entry when the name was looked up
// as it stands. The listing finds names ignoring case.
bool listedFileExists(const host::Listing& listing, const Text& directory,
                      std::string_view name, std::optional<host::Match>& found) {
  found.reset();
  if (holdsEither(name, '\\', '/')) {
    return !host::search(joinPath(directory, name), SearchMask::files).empty();
  }
  // A name with wildcards finds no entry as it stands; only then is it matched.
  found = listing.exactMatch(name, SearchMask::files);
  if (found) return true;
  return holdsEither(name, '*', '?') && listing.anyMatch(name, SearchMask::files);
}

// The area's list: as kavren names it, the directory and the name on disk to read and replace
// it by, and the temporary list beside it (also by their paths). For a list that is a link to
// one in another area, the file it leads to and a temporary list in that file's own directory,
// so that the link stays.
struct ListFile {
  FileFailure failed(FileStep step, Failure why = {}) const { return {named, step, why}; }

  Text named;
  Text path;
  Text temp;
  Text tempNamed;
  const host::Directory* directory = nullptr;
  std::unique_ptr<host::Directory> linkedDirectory;  // the directory a link leads to
  std::string name;
  std::string tempName;
  bool exists = false;
  bool inArea = true;  // the file lies in the area's own directory
};

// The temporary list, begun at the first line that a KILLMISSED rewrite drops: an untouched
// list is not rewritten, so it keeps its time stamp and its links.
class Rewrite {
 public:
  Rewrite(const ListFile& file, host::Listing& listing, host::ReplacedDirectories& replaced)
      : file_(file), listing_(listing), replaced_(replaced) {}

  bool begun() const { return temp_ != nullptr; }
  // Leaves the reader's current line out of the list. The first one begins the rewrite: the
  // temporary list is created and takes the lines before it, and from then on every line that
  // is not left out, as read.
  FileDone leaveOut(host::LineReader& reader) {
    if (begun()) {
      reader.leaveOut();
      return std::monostate{};
    }
    auto created = host::OutputFile::create(*file_.directory, file_.tempName);
    if (!created) return fileFailure(FileStep::create, created.failure());
    temp_ = std::move(*created);
    if (file_.inArea) listing_.recordCreated(file_.tempName);
    if (Done copied = reader.copyEarlierLines(copyToTemp()); !copied) {
      return abandon(file_.failed(FileStep::read, copied.failure()));
    }
    reader.copyLaterLines(copyToTemp());
    return std::monostate{};
  }
  // The list as the rewrite leaves it: the new file, open still where it could stay so through
  // its rename, and the offset of the Ctrl-Z in it.
  struct Rewritten {
    std::unique_ptr<host::OutputFile> list;
    std::optional<std::uint64_t> endMark;
  };
  // Ends the rewrite: the Ctrl-Z that ended the reading and every byte behind it follow the kept
  // lines, and the temporary list replaces the list.
  Result<Rewritten, FileFailure> finish(host::LineReader& reader) {
    const std::optional<std::uint64_t> newMark =
        reader.endMarkAt() ? std::optional<std::uint64_t>(temp_->size()) : std::nullopt;
    if (Done copied = reader.finishCopy(copyToTemp()); !copied) {
      return abandon(file_.failed(FileStep::read, copied.failure()));
    }
    if (Done flushed = temp_->flush(); !flushed) {
      return abandon(fileFailure(FileStep::write, flushed.failure()));
    }
    if (Done replaced = temp_->replace(*file_.directory, file_.tempName, file_.name, replaced_);
        !replaced) {
      return abandon(file_.failed(FileStep::replace, replaced.failure()));
    }
    if (file_.inArea) listing_.recordRemoved(file_.tempName);
    return Rewritten{std::move(temp_), newMark};
  }
  // A failed rewrite leaves the list as it was and ends the run.
  FileFailure abandon(FileFailure failure) {
    temp_.reset();
    static_cast<void>(host::deleteFile(file_.temp));
    return failure;
  }

 private:
  FileFailure fileFailure(FileStep step, Failure why) const { return {file_.tempNamed, step, why}; }
  host::LineReader::Sink copyToTemp() {
    return [this](std::string_view bytes) { temp_->copy(bytes); };
  }

  const ListFile& file_;
  host::Listing& listing_;
  host::ReplacedDirectories& replaced_;
  std::unique_ptr<host::OutputFile> temp_;
};

// Reading the list: learns the listed names that exist and reports the missing ones; with a
// rewrite, copies every line that does not belong to a missing file's entry. A line's first
// 255 characters take part in the tests; a kept line is copied whole, streamed.
class ListCheck {
 public:
  ListCheck(bool logMissed, const Text& directory, const host::Listing& listing,
            ListedNames& listed)
      : logMissed_(logMissed),
        directory_(directory),
        listing_(listing),
        listed_(listed) {}

  FileDone read(host::LineReader& reader, Rewrite* rewrite) {
    // A list of zero bytes still gives one empty line.
    std::optional<std::string_view> start = reader.nextStart(Text::limit);
    bool gotLine = start.has_value();
    do {
      check(start.value_or(std::string_view()));
      if (rewrite != nullptr && missing_) {
        if (FileDone left = rewrite->leaveOut(reader); !left) return left;
      }
      reader.finishLine();
      lastLineOpen_ = gotLine && !reader.lastLineEnded();
    } while ((gotLine = (start = reader.nextStart(Text::limit)).has_value()));
    return std::monostate{};
  }

  // Whether the list's last line was left without its line end.
  bool lastLineOpen() const { return lastLineOpen_; }

 private:
  void check(std::string_view tested) {
    const auto name = entryName(tested);
    if (!name || *name == tempName) return;
    std::optional<host::Match> found;
    missing_ = !listedFileExists(listing_, directory_, *name, found);
    if (!missing_) {
      listed_.add(*name, found);
    } else if (logMissed_) {
      host::writeLine("Deleting missing file '" + upperCase(*name).str() + "'");
    }
  }

  bool logMissed_;
  const Text& directory_;
  const host::Listing& listing_;
  ListedNames& listed_;
  bool missing_ = false;
  bool lastLineOpen_ = false;
};

// A file's path in the directory, when open, search and run take it whole: cut, it would name
// another file.
std::optional<Text> wholeFilePath(const Text& directory, std::string_view name) {
  std::optional<Text> path = joinWholePath(directory, name);
  if (path && !host::namedWhole(*path)) path.reset();
  return path;
}

// A host path as a path to open by, when it is one whole.
std::optional<Text> wholePath(const std::string& host) {
  if (host.size() > Text::limit || !host::namedWhole(host)) return std::nullopt;
  return Text(host);
}

// Finds the area's list: the failure when it cannot be handled (its path or its temporary
// list's cut by the name limit, two spellings of it, a link that leads outside the board's
// areas or nowhere, anything but a regular file).
Result<ListFile, FileFailure> findList(const Board& board, const host::Directory& area,
                                       const Text& directory, const host::Listing& listing) {
  ListFile file;
  const std::optional<Text> named = wholeFilePath(directory, listName);
  const std::optional<Text> temp = wholeFilePath(directory, tempName);
  file.named = named ? *named : joinPath(directory, listName);
  if (!named || !temp) return file.failed(FileStep::tooLong);
  Result<host::ListPlace, FileStep> place = host::placeList(listing, listName);
  if (!place) return file.failed(place.failure());
  file.exists = place->exists;
  const std::string& target = place->hostPath;
  file.name = target.substr(directoryLength(target));
  if (!place->throughLink) {
    file.path = listing.pathToName(file.named);
    file.temp = listing.pathToName(*temp);
    file.tempNamed = *temp;
    file.directory = &area;
    file.tempName = nameOnDisk(listing, *temp);
    return file;
  }
  const std::string targetDirectory = target.substr(0, directoryLength(target));
  const bool inAreas = std::ranges::any_of(board.areas, [&](const auto& area) {
    return host::sameDirectory(area.first, targetDirectory);
  });
  if (!inAreas) return file.failed(FileStep::linkOutside);
  const std::optional<Text> path = wholePath(target);
  const std::optional<Text> targetTemp = wholePath(joinPath(targetDirectory, tempName, '/'));
  if (!path || !targetTemp) return file.failed(FileStep::tooLong);
  file.path = *path;
  file.temp = *targetTemp;
  file.tempNamed = *targetTemp;
  file.inArea = host::sameDirectory(directory, targetDirectory);
  file.linkedDirectory = std::make_unique<host::Directory>(targetDirectory);
  file.directory = file.linkedDirectory.get();
  file.tempName = diskName(*targetTemp);
  return file;
}

// The list open for appending: a rewritten one as it stayed open through its rename, its end
// read again where it holds a Ctrl-Z; any other opened anew.
Result<std::unique_ptr<host::OutputFile>> forAppending(
    const ListFile& file, std::unique_ptr<host::OutputFile> rewritten, bool endMark) {
  if (!rewritten || !rewritten->isOpen()) {
    return host::OutputFile::append(*file.directory, file.name);
  }
  if (endMark) {
    if (Done read = rewritten->readEnd(); !read) return read.failure();
  }
  return rewritten;
}

// Opens the list for the new entries: at its end, or, when its reading ended at a Ctrl-Z that
// an append would leave bytes behind, in front of that Ctrl-Z.
Result<EntryList, FileFailure> openForEntries(
    const ListFile& file, host::LineStyle style, bool lastLineOpen,
    std::optional<std::uint64_t> endMark,
    std::unique_ptr<host::OutputFile> rewritten = nullptr) {
  auto list = forAppending(file, std::move(rewritten), endMark.has_value());
  if (!list) return file.failed(FileStep::reopen, list.failure());
  if (endMark && *endMark < (*list)->size()) {
    return EntryList(Splice{file.path, file.temp, *endMark}, style, lastLineOpen);
  }
  const bool stillOpen = lastLineOpen && (*list)->lastByte() != -1;
  return EntryList(std::move(*list), style, stillOpen);
}

// Checks the area's list, rewrites it without the missing files' entries when KILLMISSED is
// on and drops any, and opens it for the new entries; the failure when the list cannot be
// handled.
Result<EntryList, FileFailure> openList(const Board& board, const host::Directory& area,
                                        const Text& directory, host::Listing& listing,
                                        ListedNames& listed) {
  Result<ListFile, FileFailure> found = findList(board, area, directory, listing);
  if (!found) return found.failure();
  const ListFile& file = *found;
  if (!file.exists) {
    auto created = host::OutputFile::create(*file.directory, file.name);
    if (!created) return file.failed(FileStep::create, created.failure());
    listing.recordCreated(file.name);
    return EntryList(std::move(*created), host::LineStyle::crlf, false);
  }
  host::LineReader reader(*file.directory, file.name);
  if (!reader.status()) return file.failed(FileStep::open, reader.status().failure());
  if (board.settings.killMissed) reader.holdFile();

  ListCheck check(board.settings.logMissed, directory, listing, listed);
  Rewrite rewrite(file, listing, board.replaced);
  if (FileDone read = check.read(reader, board.settings.killMissed ? &rewrite : nullptr); !read) {
    return read.failure();
  }
  if (!reader.status()) {
    const FileFailure failed = file.failed(FileStep::read, reader.status().failure());
    return rewrite.begun() ? rewrite.abandon(failed) : failed;
  }
  if (!rewrite.begun()) {
    return openForEntries(file, reader.style(), check.lastLineOpen(), reader.endMarkAt());
  }
  Result<Rewrite::Rewritten, FileFailure> rewritten = rewrite.finish(reader);
  if (!rewritten) return rewritten.failure();
  // Every kept line ends with its line end.
  return openForEntries(file, reader.style(), false, rewritten->endMark,
                        std::move(rewritten->list));
}

// The files that take a line of the run's output, in the order a search returns them: every
// file the list lacks, and under LOGSKIPPED the listed ones too. Each file of the area marks
// the announcements that describe it as used.
std::vector<host::Match> filesToReport(Board& board, const host::Listing& listing,
                                           const ListedNames& listed) {
  std::vector<host::Match> reported;
  const bool announced = board.dscs.count() > 0 || board.tics.count() > 0;
  const auto visit = [&](const host::Match& file) {
    const std::string_view name = listing.upperName(file);
    if (announced) {
      board.dscs.markUsed(name);
      board.tics.markUsed(name);
    }
    if (name.starts_with("FILES.")) return;
    if (board.settings.logSkipped || !listed.contains(file, name)) reported.push_back(file);
  };
  // A file the list names by its name as it stands is marked: only the others can be new.
  if (announced || board.settings.logSkipped) {
    listing.forEachEntry(SearchMask::files, visit);
  } else {
    listing.forEachUnmarkedEntry(SearchMask::files, visit);
  }
  host::Listing::inSearchOrder(reported);
  return reported;
}

void enterFiles(Board& board, const Text& directory, const host::Listing& listing,
                const ListedNames& listed, EntryList& list) {
  DescriptionLines lines;
  for (const host::Match& file : filesToReport(board, listing, listed)) {
    const std::string_view name = listing.upperName(file);
    auto prefix = [&] { return nameColumn(cut(name, 12)) + " : "; };
    if (listed.contains(file, name)) {
      if (board.settings.logSkipped) {
        host::writeLine(prefix() + "Already in " + std::string(listName) + ", skipped");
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
}

}  // namespace

FileDone processArea(const Text& directory, Board& board) {
  host::writeLine("Processing directory " + directory.str());
  // Out at once: a run that hangs or is killed in this area shows where it stood.
  host::flushOutput();
  // Taken before the directory and its list are read: a run started beside this one waits
  // here and then sees the area as this run leaves it.
  const host::DirectoryLock lock(directory);
  host::Listing listing = host::Listing::read(lock.directory());
  ListedNames listed(listing);
  Result<EntryList, FileFailure> list =
      openList(board, lock.directory(), directory, listing, listed);
  if (!list) return list.failure();
  enterFiles(board, directory, listing, listed, *list);
  if (Done finished = list->finish(board.replaced); !finished) {
    return FileFailure{joinPath(directory, listName), FileStep::replace, finished.failure()};
  }
  return std::monostate{};
}

}  // namespace kavren
