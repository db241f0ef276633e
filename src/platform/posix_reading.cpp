// Opening and reading files on POSIX hosts, for the byte stream and the line reader.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/host.h"
#include "platform/posix_host.h"

namespace kavren::platform::host {

// POSIX opens a directory for reading; kavren reads it as a missing file. The path as written
// is tried first: where it opens, it is what resolving its letter case would reach, and most
// paths opened are host paths from a listing.
Result<int> openForReading(std::string_view path, Opening opening) {
  checkInterrupt();
  const std::optional<std::string> written = writtenPath(path);
  if (!written) return Failure{ENOENT};
  const bool regularOnly = opening == Opening::regularFile;
  // Without blocking: a FIFO must not stall the run before it is seen to be no regular file.
  const int flags = O_RDONLY | O_CLOEXEC | (regularOnly ? O_NOFOLLOW | O_NONBLOCK : 0);
  auto openAt = [flags](const std::string& host) {
    return retryInterrupted([&] { return open(host.c_str(), flags); });
  };
  int fd = openAt(*written);
  int error = errno;
  if (fd < 0) {
    const std::string host = resolveCase(*written);
    if (host != *written) {
      fd = openAt(host);
      error = errno;
    }
  }
  if (fd < 0) return Failure{error == ENOTDIR ? ENOENT : error};
  struct stat status;
  const bool known = fstat(fd, &status) == 0;
  if (known && S_ISREG(status.st_mode)) {
    if (regularOnly) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  }
  if (known && !S_ISDIR(status.st_mode) && !regularOnly) return fd;
  // A file whose status cannot be taken failed to open; it is not missing.
  error = !known ? errno : S_ISDIR(status.st_mode) ? ENOENT : EINVAL;
  close(fd);
  return Failure{error};
}

Result<std::size_t> readSome(int fd, unsigned char* buffer, std::size_t size) {
  checkInterrupt();
  const ssize_t got = retryInterrupted([&] { return ::read(fd, buffer, size); });
  if (got < 0) return Failure{errno};
  return static_cast<std::size_t>(got);
}

Done closeFile(int fd) {
  if (close(fd) != 0) return Failure{errno};
  return done();
}

}  // namespace kavren::platform::host
