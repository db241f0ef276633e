// Directory search: the visible entries of a directory (no hidden or system entries, links
// counting as what they point to), matched against a wildcard in the last component.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "platform/build.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace kavren::platform {

namespace {

// The entry as a search shows it; nothing for a hidden or system entry, or a name the build
// cannot see.
std::optional<Match> visibleEntry(int directory, const dirent& entry) {
  std::string_view diskName = entry.d_name;
  if (diskName.starts_with('.')) return std::nullopt;
  std::optional<Text> name = build::searchName(diskName);
  if (!name) return std::nullopt;
  Match match{*name, std::string(diskName), entry.d_type == DT_DIR, entry.d_type == DT_LNK};
  if (entry.d_type != DT_REG && entry.d_type != DT_DIR) {
    struct stat status;
    if (entry.d_type == DT_UNKNOWN &&
        fstatat(directory, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      match.throughLink = S_ISLNK(status.st_mode);
    }
    if (fstatat(directory, entry.d_name, &status, 0) != 0) return std::nullopt;
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return std::nullopt;
    match.directory = S_ISDIR(status.st_mode);
  }
  return match;
}

bool admitted(const Match& match, SearchMask mask) {
  return mask == SearchMask::filesAndDirectories || !match.directory;
}

bool inOrder(const Match& a, const Match& b) {
  return a.name != b.name ? a.name < b.name : a.diskName < b.diskName;
}

}  // namespace

Listing Listing::read(std::string_view directory) {
  Listing listing;
  listing.hostDirectory_ = hostPath(directory);
  if (listing.hostDirectory_.empty()) return listing;
  if (DIR* stream = opendir(listing.hostDirectory_.c_str())) {
    struct stat status;
    const bool statusKnown = fstat(dirfd(stream), &status) == 0;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(stream)) {
      names.emplace_back(entry->d_name);
      if (auto match = visibleEntry(dirfd(stream), *entry)) {
        listing.entries_.push_back(std::move(*match));
      } else if (entry->d_name[0] != '.') {
        listing.unseenEntries_ = true;
      }
    }
    closedir(stream);
    if (statusKnown) host::keepDirectoryNames(listing.hostDirectory_, status, std::move(names));
  }
  std::sort(listing.entries_.begin(), listing.entries_.end(), inOrder);
  listing.index();
  return listing;
}

// Ignoring case, then in the entries' own order: what a stable sort by upper-cased name gives.
bool Listing::inUpperOrder(std::size_t a, std::size_t b) const {
  const int order = host::compareIgnoringCase(entries_[a].name, entries_[b].name);
  return order != 0 ? order < 0 : a < b;
}

void Listing::index() {
  byUpperName_.resize(entries_.size());
  std::iota(byUpperName_.begin(), byUpperName_.end(), std::size_t{0});
  // Names of one letter case are in that order already.
  auto upperOrder = [&](std::size_t a, std::size_t b) { return inUpperOrder(a, b); };
  if (!std::is_sorted(byUpperName_.begin(), byUpperName_.end(), upperOrder)) {
    std::sort(byUpperName_.begin(), byUpperName_.end(), upperOrder);
  }
}

// Entries of equal returned names (kavren-dos shows foo.zip and FOO.ZIP both as FOO.ZIP) come
// once: the first spelling in byte order, the one that opening the name reaches.
std::vector<Match> Listing::matches(std::string_view wildcard, SearchMask mask) const {
  host::checkInterrupt();
  std::vector<Match> found;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const Match& entry = entries_[i];
    if (i > 0 && entries_[i - 1].name == entry.name) continue;
    if (admitted(entry, mask) && build::wildcardMatches(wildcard, entry.name)) {
      found.push_back(entry);
    }
  }
  return found;
}

bool Listing::anyMatch(std::string_view wildcard, SearchMask mask) const {
  host::checkInterrupt();
  std::optional<Text> exact = build::exactName(wildcard);
  if (!exact) return !matches(wildcard, mask).empty();
  auto position = std::lower_bound(
      byUpperName_.begin(), byUpperName_.end(), *exact, [&](std::size_t entry, const Text& key) {
        return host::compareIgnoringCase(entries_[entry].name, key) < 0;
      });
  const Text* previous = nullptr;
  for (; position != byUpperName_.end(); ++position) {
    const Match& entry = entries_[*position];
    if (host::compareIgnoringCase(entry.name, *exact) != 0) return false;
    if ((previous == nullptr || *previous != entry.name) && admitted(entry, mask)) return true;
    previous = &entry.name;
  }
  return false;
}

Text Listing::pathTo(const Text& path, const Match& match) const {
  const std::string host = host::joinHost(hostDirectory_, match.diskName);
  // Cut, either path would name another file; an entry the listing does not hold might be the
  // spelling that resolving the name reaches.
  if (hostDirectory_.empty() || unseenEntries_ || host::cutName(path).size() != path.size() ||
      host::cutName(host).size() != host.size() || host.size() > Text::limit) {
    return path;
  }
  auto position =
      std::lower_bound(byUpperName_.begin(), byUpperName_.end(), match.name,
                       [&](std::size_t entry, const Text& key) {
                         return host::compareIgnoringCase(entries_[entry].name, key) < 0;
                       });
  // What resolving the name reaches: the spelling as written, else the first in byte order.
  const std::string* reached = nullptr;
  for (; position != byUpperName_.end(); ++position) {
    if (host::compareIgnoringCase(entries_[*position].name, match.name) != 0) break;
    const std::string& stored = entries_[*position].diskName;
    if (!equalIgnoringCase(stored, match.name)) continue;
    if (stored == match.name.view()) {
      reached = &stored;
      break;
    }
    if (reached == nullptr || stored < *reached) reached = &stored;
  }
  return reached != nullptr && *reached == match.diskName ? Text(host) : path;
}

void Listing::recordCreated(std::string_view diskName) {
  std::optional<Text> name = build::searchName(diskName);
  if (diskName.starts_with('.') || !name) return;
  Match created{*name, std::string(diskName), false, false};
  auto position = std::lower_bound(entries_.begin(), entries_.end(), created, inOrder);
  if (position != entries_.end() && position->diskName == created.diskName) return;
  const auto at = static_cast<std::size_t>(position - entries_.begin());
  entries_.insert(position, std::move(created));
  for (std::size_t& entry : byUpperName_) entry += entry >= at ? 1 : 0;
  byUpperName_.insert(
      std::lower_bound(byUpperName_.begin(), byUpperName_.end(), at,
                       [&](std::size_t a, std::size_t b) { return inUpperOrder(a, b); }),
      at);
}

void Listing::recordRemoved(std::string_view diskName) {
  auto removed = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Match& entry) { return entry.diskName == diskName; });
  if (removed == entries_.end()) return;
  const auto at = static_cast<std::size_t>(removed - entries_.begin());
  entries_.erase(removed);
  std::erase(byUpperName_, at);
  for (std::size_t& entry : byUpperName_) entry -= entry > at ? 1 : 0;
}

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
  std::size_t directory = host::directoryLength(pattern);
  Listing fresh;
  return searchedListing(pattern.substr(0, directory), fresh)
      .matches(pattern.substr(directory), mask);
}

}  // namespace kavren::platform
