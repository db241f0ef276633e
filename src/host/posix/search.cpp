// A directory's visible entries as searches see them (no hidden or system entries, links
// counting as what they lead to), read through a directory stream.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "host/directory_listing.h"
#include "host/native.h"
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

// From the type that the directory's reading gives where the system has one (POSIX asks none),
// else from the entry's status.
EntryKind kindOf(int directory, const dirent& entry) {
  const char* diskName = entry.d_name;
  if (diskName[0] == '.') return {};
  bool typeUnknown = true;
  EntryKind kind;
#ifdef DT_UNKNOWN
  if (entry.d_type == DT_REG || entry.d_type == DT_DIR) {
    return {true, entry.d_type == DT_DIR, false};
  }
  kind.throughLink = entry.d_type == DT_LNK;
  typeUnknown = entry.d_type == DT_UNKNOWN;
#endif
  struct stat status;
  if (typeUnknown && fstatat(directory, diskName, &status, AT_SYMLINK_NOFOLLOW) == 0) {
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

// Reads the directory that the descriptor opens, which it takes over.
bool readEntries(int directory, const EntrySink& take) {
  DIR* stream = fdopendir(directory);
  if (stream == nullptr) {
    close(directory);
    return false;
  }
  bool unseen = false;
  while (const dirent* entry = readdir(stream)) {
    const EntryKind kind = kindOf(directory, *entry);
    const bool shown = kind.visible && take(entry->d_name, kind.directory, kind.throughLink);
    unseen = unseen || (!shown && entry->d_name[0] != '.');
  }
  closedir(stream);
  return unseen;
}

}  // namespace

bool readDirectory(const std::string& hostDirectory, const EntrySink& take) {
  const int directory = retryInterrupted(
      [&] { return open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (directory < 0) return false;
  return readEntries(directory, take);
}

// Opened anew through the held descriptor, so that the reading starts at the first entry and
// leaves the held one as it was.
bool readDirectory(const Directory& directory, const EntrySink& take) {
  const auto held = static_cast<int>(directory.handle());
  const int opened = held < 0 ? -1 : retryInterrupted([&] {
    return openat(held, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  });
  if (opened < 0) return readDirectory(directory.hostPath(), take);
  return readEntries(opened, take);
}

}  // namespace native

}  // namespace kavren::host
