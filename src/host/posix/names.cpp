// Case-insensitive resolution: each component of a path is taken as written when it exists so,
// else as the first entry in byte order that differs from it only in letter case, else as
// written (a file created under it gets the spelling kavren wrote).

#include <dirent.h>
#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text.h"
#include "host/posix/posix_host.h"

namespace kavren::host::native {

namespace {

// The names of the directory read last, kept while its status shows it unchanged: the areas of
// one board directory are resolved without reading it once for each of them. A directory whose
// time stamp is within the last seconds may change again unseen within its grain: it is read
// each time.
struct KeptNames {
  std::string directory;
  struct stat status;
  bool lasting;  // its time stamp is older than the grain
  std::vector<std::string> names;
};
std::optional<KeptNames> keptNames;

bool sameStatus(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The names stored in the directory, whose status is `status`; nothing when it cannot be read.
const std::vector<std::string>* namesIn(const std::string& directory, const struct stat& status) {
  if (keptNames && keptNames->lasting && keptNames->directory == directory &&
      sameStatus(keptNames->status, status)) {
    return &keptNames->names;
  }
  keptNames.reset();
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return nullptr;
  constexpr std::time_t grain = 2;
  const bool lasting = status.st_mtim.tv_sec < std::time(nullptr) - grain;
  keptNames = KeptNames{directory, status, lasting, {}};
  while (const dirent* entry = readdir(stream)) keptNames->names.emplace_back(entry->d_name);
  closedir(stream);
  return &keptNames->names;
}

// The spelling of `name` among the directory's names; nothing when none or the directory cannot
// be read.
std::optional<std::string> spellingIn(const std::string& directory, const struct stat& status,
                                      std::string_view name) {
  const std::vector<std::string>* names = namesIn(directory, status);
  if (names == nullptr) return std::nullopt;
  return spellingAmong(*names, name);
}

// The spelling of `name` in the directory, like findSpelling(): one look for the name as
// written, a reading of the directory only where it does not stand so.
std::optional<std::string> spellingAt(const std::string& directory, const struct stat& status,
                                      std::string_view name, const std::string& written) {
  struct stat entry;
  if (lstat(written.c_str(), &entry) == 0) return std::string(name);
  return spellingIn(directory, status, name);
}

std::optional<struct stat> directoryStatus(const std::string& directory) {
  struct stat status;
  if (stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return status;
}

// The spelling of `name` in the directory: as written when it exists so, else the first in byte
// order ignoring case; nothing when neither exists. `written` is the directory joined with it.
std::optional<std::string> findSpelling(const std::string& directory, std::string_view name,
                                        const std::string& written) {
  const std::optional<struct stat> status = directoryStatus(directory);
  if (!status) return std::nullopt;
  return spellingAt(directory, *status, name, written);
}

// The host spelling of the directories that paths were resolved in lately, by their absolute
// paths as written: a path in one of them costs a `stat` of that directory, not one of every
// directory above it. Those above are taken as they were: kavren renames no directory, and
// running a command forgets them.
std::unordered_map<std::string, std::string> resolvedDirectories;

void rememberDirectory(std::string_view written, const std::string& resolved) {
  constexpr std::size_t rememberedDirectories = 256;
  if (resolvedDirectories.size() >= rememberedDirectories) resolvedDirectories.clear();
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
  const std::optional<struct stat> status = directoryStatus(directory);
  if (!status) {
    resolvedDirectories.erase(remembered);
    return std::nullopt;
  }
  const std::string_view name = std::string_view(absolutePath).substr(slash + 1);
  std::string written = directory + "/" + std::string(name);
  std::optional<std::string> spelling = spellingAt(directory, *status, name, written);
  return spelling ? directory + "/" + *spelling : written;
}

}  // namespace

std::optional<std::string> spellingAmong(const std::vector<std::string>& names,
                                         std::string_view name) {
  const std::string* found = nullptr;
  for (const std::string& stored : names) {
    if (stored == name) return stored;
    if (equalIgnoringCase(stored, name) && (found == nullptr || stored < *found)) found = &stored;
  }
  return found != nullptr ? std::optional<std::string>(*found) : std::nullopt;
}

void forgetDirectoryNames() {
  resolvedDirectories.clear();
  keptNames.reset();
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
