#include "filesbbs/files_bbs_file.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "base/path.h"
#include "host/entries.h"
#include "host/paths.h"
#include "host/reading.h"

namespace kavren {

namespace {

// Where the list stands: its name on disk in the area, whether anything stands there, and the
// host path of the file it leads to when it is a link.
struct FilesBbsPlace {
  std::string name;
  bool exists = false;
  std::optional<std::string> linkTarget = std::nullopt;
};

// Looks at what stands under the list's name in the area, in any spelling of it: nothing, a
// regular file, a link to one. Else the step the list cannot pass: two spellings (`ambiguous`),
// a link leading nowhere (`linkNowhere`) or where the host follows none (`linkOutside`),
// anything that is no regular file (`notRegular`).
Result<FilesBbsPlace, FileStep> placeFilesBbs(const host::Directory& area,
                                              const host::DirectoryListing& listing) {
  std::optional<std::vector<std::string>> known = listing.storedSpellings(filesBbsName);
  const std::vector<std::string> spellings =
      known ? std::move(*known) : host::spellingsIn(area, filesBbsName);
  if (spellings.empty()) return FilesBbsPlace{std::string(filesBbsName)};
  if (spellings.size() > 1) return FileStep::ambiguous;
  const std::string& name = spellings.front();
  switch (host::entryKind(area, name)) {
    case host::EntryKind::none:
      return FilesBbsPlace{name};
    case host::EntryKind::regularFile:
      return FilesBbsPlace{name, true};
    case host::EntryKind::link:
      break;
    case host::EntryKind::other:
      return FileStep::notRegular;
  }
  Result<std::string> target = host::linkTarget(area, name);
  if (!target) {
    return target.failure().error == EXDEV ? FileStep::linkOutside : FileStep::linkNowhere;
  }
  return FilesBbsPlace{name, true, std::move(*target)};
}

// The name that resolving the path reaches on disk, or is created under.
std::string diskName(const Text& path) {
  const std::string host = host::hostPath(path);
  return host.substr(directoryLength(host));
}

// The same for `path`, the listing's directory joined with a name, as the listing tells it.
std::string nameOnDisk(const host::DirectoryListing& listing, const Text& path) {
  std::optional<std::string> reached =
      listing.nameReached(path.view().substr(directoryLength(path)));
  return reached ? std::move(*reached) : diskName(path);
}

// A host path as a path to open by, when it is one whole.
std::optional<Text> wholePath(const std::string& host) {
  if (host.size() > Text::limit || !host::namedWhole(host)) return std::nullopt;
  return Text(host);
}

// The first bytes of the file, up to `size`; none when it cannot be read.
std::string firstBytes(const host::Directory& directory, const std::string& name,
                       std::size_t size) {
  Result<host::InputFile> opened = host::InputFile::open(directory, name);
  if (!opened) return {};
  std::string bytes(size, '\0');
  Result<std::size_t> got =
      opened->readAt(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), 0);
  bytes.resize(got ? *got : 0);
  return bytes;
}

// Whether the regular file under the temporary list's name is one that a killed run left beside
// the list: it is empty or begins with the list's first line, the bytes that a rewrite or splice
// copies first. Such an upload holds nothing at its start that the list lacks.
bool leftByKilledRun(const FilesBbsFile& file) {
  std::string standing = firstBytes(*file.directory, file.tempName, Text::limit);
  if (const std::size_t lineEnd = standing.find('\n'); lineEnd != std::string::npos) {
    standing.resize(lineEnd + 1);
  }
  return file.exists && standing == firstBytes(*file.directory, file.name, standing.size());
}

// Names the temporary list in the list's directory: the first of $KAVREN$.TMP and $KAVREN$.TM1
// to $KAVREN$.TM9 under which no regular file stands, since that may be an upload, which a
// rewrite must neither replace nor delete. `place` gives a name's path and its name on disk,
// nothing where its path would be cut (alike for all, which have one length). No name on disk
// when each is taken.
template <typename Place>
void nameTempList(FilesBbsFile& file, const Place& place) {
  std::string name(tempListName);
  for (const char last : std::string_view("P123456789")) {
    name.back() = last;
    std::optional<std::pair<Text, std::string>> placed = place(name);
    if (!placed) {
      file.tempName = name;  // for the failure that names its path whole
      return;
    }
    file.tempNamed = std::move(placed->first);
    file.tempName = std::move(placed->second);
    if (host::entryKind(*file.directory, file.tempName) != host::EntryKind::regularFile) return;
    file.tempLeftOver = leftByKilledRun(file);
    if (file.tempLeftOver) return;
  }
  file.tempName.clear();
}

// The list that a link leads to, in another directory: a regular file named FILES.BBS directly
// in one of the board's areas, named whole; any other file of an area would be taken for a list.
FileDone placeLinked(FilesBbsFile& file, const AreaList& areas, const Text& directory,
                     const std::string& target) {
  const std::string targetDirectory = target.substr(0, directoryLength(target));
  file.name = target.substr(targetDirectory.size());
  file.linkedDirectory = std::make_unique<host::Directory>(targetDirectory);
  file.directory = file.linkedDirectory.get();
  if (host::entryKind(*file.directory, file.name) != host::EntryKind::regularFile) {
    return file.failed(FileStep::notRegular);
  }
  const auto linked = std::ranges::find_if(
      areas, [&](const auto& area) { return host::sameDirectory(area.first, targetDirectory); });
  if (linked == areas.end()) return file.failed(FileStep::linkOutside);
  if (upperCase(file.name).view() != filesBbsName) return file.failed(FileStep::linkToFile);
  file.linkedArea = linked->first;
  if (!wholePath(target)) return FileFailure{file.named, FileStep::tooLong, {}, target};
  nameTempList(file, [&](std::string_view name) {
    const std::optional<Text> path = wholePath(targetDirectory + std::string(name));
    return path ? std::optional(std::pair(*path, diskName(*path))) : std::nullopt;
  });
  file.inArea = host::sameDirectory(directory, targetDirectory);
  return std::monostate{};
}

}  // namespace

std::optional<Text> wholeFilePath(const Text& directory, std::string_view name) {
  std::optional<Text> path = joinWholePath(directory, name);
  if (path && !host::namedWhole(*path)) path.reset();
  return path;
}

Result<FilesBbsFile, FileFailure> findFilesBbs(const AreaList& areas, const host::Directory& area,
                                               const Text& directory,
                                               const host::DirectoryListing& listing) {
  FilesBbsFile file;
  const std::optional<Text> named = wholeFilePath(directory, filesBbsName);
  file.named = named ? *named : joinPath(directory, filesBbsName);
  if (!named) {
    const std::optional<std::string> onDisk = listing.nameReached(filesBbsName);
    return FileFailure{
        file.named, FileStep::tooLong, {}, area.hostPathOf(onDisk ? *onDisk : filesBbsName)};
  }
  Result<FilesBbsPlace, FileStep> place = placeFilesBbs(area, listing);
  if (!place) return file.failed(place.failure());
  file.exists = place->exists;
  if (place->linkTarget) {
    if (FileDone placed = placeLinked(file, areas, directory, *place->linkTarget); !placed) {
      return placed.failure();
    }
    return file;
  }
  file.directory = &area;
  file.name = place->name;
  nameTempList(file, [&](std::string_view name) {
    const std::optional<Text> path = wholeFilePath(directory, name);
    return path ? std::optional(std::pair(*path, nameOnDisk(listing, *path))) : std::nullopt;
  });
  return file;
}

}  // namespace kavren
