// Case-insensitive resolution: each component of a path is taken as written when it exists so,
// else as the first entry in byte order that differs from it only in letter case, else as
// written (a file created under it gets the spelling kavren wrote).

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "platform/text.h"

namespace kavren::platform::host {

namespace {

// kavren spells its names in upper case and the disk rarely does, so the entries of recently
// searched directories are kept, indexed by upper-cased name: a walk that opens every file of
// a large area must not read the area once per file.
struct DirectoryNames {
  std::string directory;
  dev_t device;
  ino_t inode;
  timespec modified;
  std::vector<std::pair<std::string, std::string>> byUpperName;  // (upper-cased, as stored)
};

constexpr std::size_t keptDirectories = 8;
// A directory changed within this many seconds of being read may change again without a new
// modification time on a file system of coarse timestamps: such a reading is not kept.
constexpr std::time_t timestampGrain = 2;
std::deque<DirectoryNames> kept;

std::string upperBytes(std::string_view bytes) {
  std::string upper(bytes);
  for (char& c : upper) c = upperCase(c);
  return upper;
}

bool unchanged(const DirectoryNames& names, const struct stat& status) {
  return names.device == status.st_dev && names.inode == status.st_ino &&
         names.modified.tv_sec == status.st_mtim.tv_sec &&
         names.modified.tv_nsec == status.st_mtim.tv_nsec;
}

std::optional<DirectoryNames> readNames(const std::string& directory, const struct stat& status) {
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  DirectoryNames names{directory, status.st_dev, status.st_ino, status.st_mtim, {}};
  while (const dirent* entry = readdir(stream)) {
    names.byUpperName.emplace_back(upperBytes(entry->d_name), entry->d_name);
  }
  closedir(stream);
  std::sort(names.byUpperName.begin(), names.byUpperName.end());
  return names;
}

// The first spelling in byte order of `name` ignoring case in the directory, if any.
std::optional<std::string> findSpelling(const std::string& directory, std::string_view name) {
  struct stat status;
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  auto known = std::find_if(kept.begin(), kept.end(), [&](const DirectoryNames& names) {
    return names.directory == directory;
  });
  std::optional<DirectoryNames> fresh;
  if (known == kept.end() || !unchanged(*known, status)) {
    if (known != kept.end()) kept.erase(known);
    fresh = readNames(directory, status);
    if (!fresh) return std::nullopt;
    if (status.st_mtim.tv_sec + timestampGrain <= std::time(nullptr)) {
      if (kept.size() == keptDirectories) kept.pop_back();
      kept.push_front(std::move(*fresh));
      fresh.reset();
      known = kept.begin();
    }
  }
  const DirectoryNames& names = fresh ? *fresh : *known;
  std::string upper = upperBytes(name);
  auto found = std::lower_bound(names.byUpperName.begin(), names.byUpperName.end(),
                                std::pair<std::string, std::string>(upper, ""));
  if (found == names.byUpperName.end() || found->first != upper) return std::nullopt;
  return found->second;
}

}  // namespace

std::string resolveCase(const std::string& absolutePath) {
  struct stat status;
  if (lstat(absolutePath.c_str(), &status) == 0) return absolutePath;
  std::string resolved;
  bool missing = false;
  std::string_view rest(absolutePath);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view component = rest.substr(0, slash);
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (component.empty()) continue;
    std::string written = resolved + "/" + std::string(component);
    if (!missing && lstat(written.c_str(), &status) != 0) {
      std::optional<std::string> spelling =
          findSpelling(resolved.empty() ? "/" : resolved, component);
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

int compareIgnoringCase(std::string_view a, std::string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    auto x = static_cast<unsigned char>(upperCase(a[i]));
    auto y = static_cast<unsigned char>(upperCase(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace kavren::platform::host
