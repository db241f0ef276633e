// Directory search: the visible entries of a directory (no hidden or system entries, links
// counting as what they point to), matched against a wildcard in the last component.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/path.h"
#include "host/build.h"
#include "host/directory_listing.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/posix/posix_host.h"

namespace kavren::host {

namespace {

// Whether a search shows the entry: not hidden, a regular file or a directory (a link as what it
// leads to); its kind when it does.
struct EntryKind {
  bool visible = false;
  bool directory = false;
  bool throughLink = false;
};

EntryKind kindOf(int directory, const char* diskName, unsigned char type) {
  if (diskName[0] == '.') return {};
  if (type == DT_REG || type == DT_DIR) return {true, type == DT_DIR, false};
  EntryKind kind{false, false, type == DT_LNK};
  struct stat status;
  if (type == DT_UNKNOWN && fstatat(directory, diskName, &status, AT_SYMLINK_NOFOLLOW) == 0) {
    kind.throughLink = S_ISLNK(status.st_mode);
  }
  if (fstatat(directory, diskName, &status, 0) != 0) return kind;
  kind.visible = S_ISREG(status.st_mode) || S_ISDIR(status.st_mode);
  kind.directory = S_ISDIR(status.st_mode);
  return kind;
}

}  // namespace

namespace native {

namespace {

// The entries are read in large pieces into one buffer kept for every directory: a call reads
// thousands of entries, where a directory stream's would read a few hundred.
bool readEntries(int directory, const EntrySink& take) {
  static std::vector<char> buffer(std::size_t{256} << 10);
  bool unseen = false;
  ssize_t got = 0;
  while ((got = retryInterrupted(
              [&] { return getdents64(directory, buffer.data(), buffer.size()); })) > 0) {
    for (ssize_t at = 0; at < got;) {
      dirent64 entry;
      std::memcpy(&entry, buffer.data() + at, offsetof(dirent64, d_name));
      const char* name = buffer.data() + at + offsetof(dirent64, d_name);
      at += entry.d_reclen;
      const EntryKind kind = kindOf(directory, name, entry.d_type);
      const bool shown = kind.visible && take(name, kind.directory, kind.throughLink);
      unseen = unseen || (!shown && name[0] != '.');
    }
  }
  return unseen;
}

}  // namespace

bool readDirectory(const std::string& hostDirectory, const EntrySink& take) {
  const int directory = retryInterrupted(
      [&] { return open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (directory < 0) return false;
  const bool unseen = readEntries(directory, take);
  close(directory);
  return unseen;
}

// From the start, however often the descriptor was read before.
bool readDirectory(const Directory& directory, const EntrySink& take) {
  const auto held = static_cast<int>(directory.handle());
  if (held < 0 || lseek(held, 0, SEEK_SET) != 0) return readDirectory(directory.hostPath(), take);
  return readEntries(held, take);
}

}  // namespace native

namespace {

// The directory searched last, kept while it stays unchanged: the area list names its areas one
// after another, mostly side by side, and each is looked for in its parent directory.
struct SearchedDirectory {
  std::string hostDirectory;
  struct stat status;
  DirectoryListing listing;
};
std::optional<SearchedDirectory> searched;

bool sameDirectory(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

const DirectoryListing& searchedListing(std::string_view directory, DirectoryListing& fresh) {
  const std::string host = hostPath(directory);
  struct stat status;
  if (host.empty() || stat(host.c_str(), &status) != 0)
    return fresh = DirectoryListing::read(directory);
  if (searched && searched->hostDirectory == host && sameDirectory(searched->status, status)) {
    return searched->listing;
  }
  searched.reset();
  fresh = DirectoryListing::read(directory);
  if (!native::settled(status) || fresh.hostDirectory() != host) return fresh;
  searched = SearchedDirectory{host, status, std::move(fresh)};
  return searched->listing;
}

}  // namespace

namespace native {

void forgetSearchedDirectory() {
  searched.reset();
}

}  // namespace native

std::vector<DirectoryEntry> search(std::string_view pattern, SearchMask mask) {
  pattern = native::cutName(pattern);
  std::size_t directory = directoryLength(pattern);
  // Kept until the next search: the matches are views of it.
  static DirectoryListing fresh;
  return searchedListing(pattern.substr(0, directory), fresh)
      .matches(pattern.substr(directory), mask);
}

}  // namespace kavren::host
