// Directories held open on POSIX hosts: their files are reached through the directory's
// descriptor, without the path being walked again.

#include <fcntl.h>
#include <unistd.h>

#include "host/directory.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/posix/posix_host.h"

namespace kavren::host {

// Close-on-exec: an archiver left running by a killed run must not keep the area locked.
Directory::Directory(std::string_view path) : hostPath_(host::hostPath(path)) {
  if (hostPath_.empty()) return;
  handle_ = native::retryInterrupted(
      [&] { return open(hostPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
}

Directory::~Directory() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

namespace native {

AtPath inDirectory(const Directory& directory, std::string_view name) {
  if (directory.handle() < 0) return {AT_FDCWD, joinHost(directory.hostPath(), name)};
  return {static_cast<int>(directory.handle()), std::string(name)};
}

}  // namespace native

}  // namespace kavren::host
