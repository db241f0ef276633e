// Directory search: the visible entries of a directory (no hidden or system entries, links
// counting as what they point to), matched against a wildcard in the last component.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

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
    while (const dirent* entry = readdir(stream)) {
      if (auto match = visibleEntry(dirfd(stream), *entry)) {
        listing.entries_.push_back(std::move(*match));
      }
    }
    closedir(stream);
  }
  std::sort(listing.entries_.begin(), listing.entries_.end(), inOrder);
  listing.index();
  return listing;
}

void Listing::index() {
  byUpperName_.resize(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) byUpperName_[i] = i;
  std::stable_sort(byUpperName_.begin(), byUpperName_.end(), [&](std::size_t a, std::size_t b) {
    return host::compareIgnoringCase(entries_[a].name, entries_[b].name) < 0;
  });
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

void Listing::recordCreated(std::string_view diskName) {
  std::optional<Text> name = build::searchName(diskName);
  if (diskName.starts_with('.') || !name) return;
  Match created{*name, std::string(diskName), false, false};
  auto position = std::lower_bound(entries_.begin(), entries_.end(), created, inOrder);
  if (position != entries_.end() && position->diskName == created.diskName) return;
  entries_.insert(position, std::move(created));
  index();
}

void Listing::recordRemoved(std::string_view diskName) {
  auto removed = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Match& entry) { return entry.diskName == diskName; });
  if (removed == entries_.end()) return;
  entries_.erase(removed);
  index();
}

std::vector<Match> search(std::string_view pattern, SearchMask mask) {
  pattern = host::cutName(pattern);
  std::size_t directory = host::directoryLength(pattern);
  return Listing::read(pattern.substr(0, directory)).matches(pattern.substr(directory), mask);
}

}  // namespace kavren::platform
