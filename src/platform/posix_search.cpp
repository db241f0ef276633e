// Directory search: the visible entries of a directory (no hidden or system entries, links
// counting as what they point to), matched against a wildcard in the last component.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "platform/build.h"
#include "platform/host.h"
#include "platform/listing.h"
#include "platform/paths.h"
#include "platform/posix_host.h"

namespace kavren::platform {

namespace {

// The entry as a search shows it; nothing for a hidden or system entry, or a name the build
// cannot see.
std::optional<Match> visibleEntry(int directory, const std::string& diskName, unsigned char type) {
  if (diskName.starts_with('.')) return std::nullopt;
  std::optional<Text> name = build::searchName(diskName);
  if (!name) return std::nullopt;
  Match match{std::move(*name), diskName, type == DT_DIR, type == DT_LNK};
  if (type != DT_REG && type != DT_DIR) {
    struct stat status;
    if (type == DT_UNKNOWN &&
        fstatat(directory, diskName.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      match.throughLink = S_ISLNK(status.st_mode);
    }
    if (fstatat(directory, diskName.c_str(), &status, 0) != 0) return std::nullopt;
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return std::nullopt;
    match.directory = S_ISDIR(status.st_mode);
  }
  return match;
}

}  // namespace

namespace host {

DirectoryEntries readDirectory(const std::string& hostDirectory) {
  DirectoryEntries read;
  DIR* stream = opendir(hostDirectory.c_str());
  if (stream == nullptr) return read;
  struct stat status;
  const bool statusKnown = fstat(dirfd(stream), &status) == 0;
  // Read first and made entries after, so that the entries are placed once.
  std::vector<std::string> names;
  std::vector<unsigned char> types;
  while (const dirent* entry = readdir(stream)) {
    names.emplace_back(entry->d_name);
    types.push_back(entry->d_type);
  }
  read.visible.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (auto match = visibleEntry(dirfd(stream), names[i], types[i])) {
      read.visible.push_back(std::move(*match));
    } else if (!names[i].starts_with('.')) {
      read.unseen = true;
    }
  }
  closedir(stream);
  if (statusKnown) keepDirectoryNames(hostDirectory, status, std::move(names));
  return read;
}

}  // namespace host

namespace {

// The directory searched last, kept while it stays unchanged: the area list names its areas one
// after another, mostly side by side, and each is looked for in its parent directory.
struct SearchedDirectory {
  std::string hostDirectory;
  struct stat status;
  Listing listing;
};
std::optional<SearchedDirectory> searched;

bool sameDirectory(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

const Listing& searchedListing(std::string_view directory, Listing& fresh) {
  const std::string host = hostPath(directory);
  struct stat status;
  if (host.empty() || stat(host.c_str(), &status) != 0) return fresh = Listing::read(directory);
  if (searched && searched->hostDirectory == host && sameDirectory(searched->status, status)) {
    return searched->listing;
  }
  searched.reset();
  fresh = Listing::read(directory);
  if (!host::settled(status) || fresh.hostDirectory() != host) return fresh;
  searched = SearchedDirectory{host, status, std::move(fresh)};
  return searched->listing;
}

}  // namespace

namespace host {

void forgetSearchedDirectory() {
  searched.reset();
}

}  // namespace host

std::vector<Match> search(std::string_view pattern, SearchMask mask) {
  pattern = host::cutName(pattern);
  std::size_t directory = directoryLength(pattern);
  Listing fresh;
  return searchedListing(pattern.substr(0, directory), fresh)
      .matches(pattern.substr(directory), mask);
}

}  // namespace kavren::platform
