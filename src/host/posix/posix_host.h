#pragma once

// The host code that the posix_*.cpp files share among themselves.

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "host/directory.h"

namespace kavren::host::native {

// Whether a signal asked the run to stop, for a wait that must end a child first.
bool interruptPending();

// Reads the drive map from the environment and places the current drive and directory at the
// process's working directory.
void readDriveMap();

// Retries a system call that a signal interrupted.
template <class Call>
auto retryInterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

// The absolute host path of a kavren path as written, before letter case is looked for; nothing
// for an unmapped drive.
std::optional<std::string> writtenPath(std::string_view path);

// The absolute host path with every existing component spelled as it stands on disk.
std::string resolveCase(const std::string& absolutePath);
// The spelling of `name` among a directory's names: exactly as written, else the first in byte
// order that differs only in letter case; nothing when none does.
std::optional<std::string> spellingAmong(const std::vector<std::string>& names,
                                         std::string_view name);
// Forgets the directories that paths were resolved in: a command kavren ran may have changed
// any of them.
void forgetDirectoryNames();

// A file as the *at system calls reach it: a directory's descriptor and the name in it, or
// AT_FDCWD and the file's host path.
struct AtPath {
  int at;
  std::string path;
};
inline AtPath atPath(std::string hostPath) {
  return {AT_FDCWD, std::move(hostPath)};
}
// The file under `name` in the directory, through its descriptor where it is open.
AtPath inDirectory(const Directory& directory, std::string_view name);
// The file `name` of the directory (a descriptor, or AT_FDCWD for a whole path), nothing looked
// up for letter case. Opened for reading whatever it is: a directory opens too, and its reads
// fail (EISDIR). Deleted as deleteFile deletes a path.
Result<int> openForReadingAt(int directory, const std::string& name);
Done deleteFileAt(int directory, const std::string& name);

// Owner write bit clear: the host's read-only attribute, to be refused also for root.
inline bool readOnly(unsigned mode) {
  return (mode & 0200) == 0;
}

// Own path: argv[0] made absolute when it holds a slash; else the first entry of the search
// path holding an executable of that name; empty when neither applies.
std::string locateProgram(std::string_view argv0, std::string_view searchPath,
                          std::string_view workingDirectory);

}  // namespace kavren::host::native
