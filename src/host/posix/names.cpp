// Case-insensitive resolution: each component of a path is taken as written when it exists so,
// else as the first entry in byte order that differs from it only in letter case, else as
// written (a file created under it gets the spelling kavren wrote).

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"
#include "host/posix/posix_host.h"

namespace kavren::host::native {

namespace {

// kavren spells its names in upper case and the disk rarely does, so the entries of recently
// searched directories are kept: resolving every file of a large area, or the many paths below
// one deep board directory, must not read each directory once per name.
struct DirectoryNames {
  dev_t device;
  ino_t inode;
  timespec modified;
  std::vector<std::string> names;  // as stored
  // (upper-cased, as stored), sorted: built once walks through the names have cost more than
  // building it would (an area's own few paths are looked up by walking).
  std::vector<std::pair<std::string, std::string>> byUpperName;
  std::size_t walks = 0;
};

// Most recently used first; bounded in directories and in names, whichever comes first.
using KeptList = std::list<std::pair<std::string, DirectoryNames>>;
constexpr std::size_t keptDirectories = 256;
constexpr std::size_t keptNames = std::size_t{1} << 18;
KeptList kept;
std::unordered_map<std::string, KeptList::iterator> keptByDirectory;
std::size_t keptNameCount = 0;

// A directory changed within this many seconds of being read may change again without a new
// modification time on a file system of coarse timestamps: such a reading is not kept.
constexpr std::time_t timestampGrain = 2;

bool settledAt(const timespec& modified) {
  return modified.tv_sec + timestampGrain <= std::time(nullptr);
}

bool unchanged(const DirectoryNames& names, const struct stat& status) {
  return names.device == status.st_dev && names.inode == status.st_ino &&
         names.modified.tv_sec == status.st_mtim.tv_sec &&
         names.modified.tv_nsec == status.st_mtim.tv_nsec;
}

void forget(KeptList::iterator known) {
  keptNameCount -= known->second.names.size();
  keptByDirectory.erase(known->first);
  kept.erase(known);
}

void keep(const std::string& directory, DirectoryNames names) {
  if (auto known = keptByDirectory.find(directory); known != keptByDirectory.end()) {
    forget(known->second);
  }
  if (!settledAt(names.modified)) return;
  keptNameCount += names.names.size();
  kept.emplace_front(directory, std::move(names));
  keptByDirectory.emplace(directory, kept.begin());
  while (kept.size() > 1 && (kept.size() > keptDirectories || keptNameCount > keptNames)) {
    forget(std::prev(kept.end()));
  }
}

std::optional<DirectoryNames> readNames(const std::string& directory, const struct stat& status) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  DirectoryNames names{status.st_dev, status.st_ino, status.st_mtim, {}, {}, 0};
  while (const dirent* entry = readdir(stream)) names.names.emplace_back(entry->d_name);
  closedir(stream);
  return names;
}

// The spelling resolution takes among the names: `name` as written, else the first in byte
// order that equals it ignoring case.
std::optional<std::string> spellingIn(DirectoryNames& names, std::string_view name) {
  constexpr std::size_t walksBeforeIndex = 16;
  if (names.walks < walksBeforeIndex) {
    ++names.walks;
    const std::string* first = nullptr;
    for (const std::string& stored : names.names) {
      if (stored == name) return stored;
      if (equalIgnoringCase(stored, name) && (first == nullptr || stored < *first)) {
        first = &stored;
      }
    }
    return first == nullptr ? std::nullopt : std::optional<std::string>(*first);
  }
  if (names.byUpperName.empty()) {
    names.byUpperName.reserve(names.names.size());
    for (const std::string& stored : names.names) {
      names.byUpperName.emplace_back(upperBytes(stored), stored);
    }
    std::sort(names.byUpperName.begin(), names.byUpperName.end());
  }
  std::string upper = upperBytes(name);
  auto first = std::lower_bound(names.byUpperName.begin(), names.byUpperName.end(),
                                std::pair<std::string, std::string>(upper, ""));
  if (first == names.byUpperName.end() || first->first != upper) return std::nullopt;
  for (auto same = first; same != names.byUpperName.end() && same->first == upper; ++same) {
    if (same->second == name) return same->second;
  }
  return first->second;
}

// The spelling of `name` in the directory whose status is given, like findSpelling().
std::optional<std::string> spellingAt(const std::string& directory, const struct stat& status,
                                      std::string_view name, const std::string& written) {
  auto known = keptByDirectory.find(directory);
  if (known != keptByDirectory.end() && unchanged(known->second->second, status)) {
    kept.splice(kept.begin(), kept, known->second);
    return spellingIn(kept.front().second, name);
  }
  struct stat entry;
  if (lstat(written.c_str(), &entry) == 0) return std::string(name);
  std::optional<DirectoryNames> fresh = readNames(directory, status);
  if (!fresh) return std::nullopt;
  std::optional<std::string> spelling = spellingIn(*fresh, name);
  keep(directory, std::move(*fresh));
  return spelling;
}

bool isDirectory(const std::string& directory, struct stat& status) {
  return stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The spelling of `name` in the directory: as written when it exists so, else the first in byte
// order ignoring case; nothing when neither exists. `written` is the directory joined with it.
std::optional<std::string> findSpelling(const std::string& directory, std::string_view name,
                                        const std::string& written) {
  struct stat status;
  if (!isDirectory(directory, status)) return std::nullopt;
  return spellingAt(directory, status, name, written);
}

// The host spelling of the directories that paths were resolved in lately, by their absolute
// paths as written: a path in one of them costs a `stat` of that directory, not one of every
// directory above it. Those above are taken as they were: kavren renames no directory, and
// running a command forgets them.
std::unordered_map<std::string, std::string> resolvedDirectories;

void rememberDirectory(std::string_view written, const std::string& resolved) {
  if (resolvedDirectories.size() >= keptDirectories) resolvedDirectories.clear();
  resolvedDirectories.insert_or_assign(std::string(written), resolved);
}

// The path resolved in a directory remembered by rememberDirectory(); nothing when the path's
// directory is not one of them or is gone.
std::optional<std::string> resolveInRemembered(const std::string& absolutePath) {
  const std::size_t slash = absolutePath.rfind('/');
  if (slash == 0 || slash == std::string::npos) return std::nullopt;
  const auto remembered = resolvedDirectories.find(absolutePath.substr(0, slash));
  if (remembered == resolvedDirectories.end()) return std::nullopt;
  const std::string& directory = remembered->second;
  struct stat status;
  if (!isDirectory(directory, status)) {
    resolvedDirectories.erase(remembered);
    return std::nullopt;
  }
  const std::string_view name = std::string_view(absolutePath).substr(slash + 1);
  std::string written = directory + "/" + std::string(name);
  std::optional<std::string> spelling = spellingAt(directory, status, name, written);
  return spelling ? directory + "/" + *spelling : written;
}

}  // namespace

bool settled(const struct stat& status) {
  return settledAt(status.st_mtim);
}

void forgetDirectoryNames() {
  resolvedDirectories.clear();
  kept.clear();
  keptByDirectory.clear();
  keptNameCount = 0;
}

std::string resolveCase(const std::string& absolutePath) {
  if (std::optional<std::string> resolved = resolveInRemembered(absolutePath)) return *resolved;
  struct stat status;
  if (lstat(absolutePath.c_str(), &status) == 0) return absolutePath;
  std::string resolved;
  bool missing = false;
  const std::size_t lastSlash = absolutePath.rfind('/');
  std::string_view rest(absolutePath);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view component = rest.substr(0, slash);
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (component.empty()) continue;
    const auto at = static_cast<std::size_t>(component.data() - absolutePath.data());
    if (at == lastSlash + 1 && lastSlash > 0 && !missing) {
      rememberDirectory(std::string_view(absolutePath).substr(0, lastSlash), resolved);
    }
    std::string written = resolved + "/" + std::string(component);
    if (!missing) {
      std::optional<std::string> spelling =
          findSpelling(resolved.empty() ? "/" : resolved, component, written);
      if (spelling) {
        resolved.append("/").append(*spelling);
        continue;
      }
      // Nothing lies below a component that is missing.
      missing = true;
    }
    resolved = std::move(written);
  }
  return resolved.empty() ? "/" : resolved;
}

}  // namespace kavren::host::native
