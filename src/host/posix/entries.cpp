// What stands in a directory under a name, on POSIX hosts: lstat, realpath and the directory's
// own entries, hidden ones and links included.

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "base/text.h"
#include "host/entries.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/posix/posix_host.h"

namespace kavren::host {

// Looks entries up on disk at each call and keeps nothing between calls. A single name is checked
// relative to the directory's descriptor if one is open, while links and spellings are found by
// host path.
EntryKind entryKind(const Directory& directory, std::string_view name) {
  const native::AtPath entry = native::inDirectory(directory, name);
  struct stat status;
  // The link itself is examined, so a dangling one still counts as a link; any failure gives
  // `none`.
  if (fstatat(entry.at, entry.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return EntryKind::none;
  }
  if (S_ISREG(status.st_mode)) return EntryKind::regularFile;
  return S_ISLNK(status.st_mode) ? EntryKind::link : EntryKind::other;
}

Result<std::string> linkTarget(const Directory& directory, std::string_view name) {
  if (directory.hostPath().empty()) return Failure{ENOENT};
  // Follows every link in the path and fails on a dangling one; the result is malloc'd, hence the
  // free.
  char* resolved = realpath(native::joinHost(directory.hostPath(), name).c_str(), nullptr);
  if (resolved == nullptr) return Failure{errno};
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::vector<std::string> spellingsIn(const Directory& directory, std::string_view name) {
  std::vector<std::string> spellings;
  const std::string& host = directory.hostPath();
  if (DIR* stream = host.empty() ? nullptr : opendir(host.c_str())) {
    while (const dirent* entry = readdir(stream)) {
      // "Readme" and "README" can both stand on a case-sensitive disk, so a match does not end the
      // scan.
      if (equalIgnoringCase(entry->d_name, name)) spellings.emplace_back(entry->d_name);
    }
    closedir(stream);
  }
  return spellings;
}

bool sameDirectory(std::string_view first, std::string_view second) {
  struct stat one;
  struct stat other;
  const std::string firstHost = hostPath(first);
  const std::string secondHost = hostPath(second);
  // Links are followed, and equal device and inode mean one directory, so checking the first's
  // type covers both.
  return !firstHost.empty() && !secondHost.empty() && stat(firstHost.c_str(), &one) == 0 &&
         stat(secondHost.c_str(), &other) == 0 && S_ISDIR(one.st_mode) &&
         one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

}  // namespace kavren::host
