// Opening and reading files on POSIX hosts, for the byte stream and the line reader.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "host/native.h"
#include "host/posix/posix_host.h"

namespace kavren::host::native {

namespace {

// Without blocking: a FIFO must not stall the run before it is seen to be no regular file.
int openFlags(Opening opening) {
  int flags = O_RDONLY | O_CLOEXEC;
  if (opening != Opening::anyFile) flags |= O_NONBLOCK;
  if (opening == Opening::regularFile) flags |= O_NOFOLLOW;
  return flags;
}

// The opened file, or the failure when it is no file the opening takes (the descriptor closed).
Result<int> checked(int fd, Opening opening) {
  const bool regularOnly = opening != Opening::anyFile;
  struct stat status;
  const bool known = fstat(fd, &status) == 0;
  if (known && S_ISREG(status.st_mode)) {
    if (regularOnly) fcntl(fd, F_SETFL, openFlags(opening) & ~O_NONBLOCK);
    return fd;
  }
  if (known && !S_ISDIR(status.st_mode) && !regularOnly) return fd;
  // A file whose status cannot be taken failed to open; it is not missing.
  const int error = !known ? errno : S_ISDIR(status.st_mode) ? ENOENT : EINVAL;
  close(fd);
  return Failure{error};
}

Result<int> failedOpen(int error) {
  return Failure{error == ENOTDIR ? ENOENT : error};
}

}  // namespace

// POSIX opens a directory for reading; kavren reads it as a missing file. The path as written
// is tried first: where it opens, it is what resolving its letter case would reach, and most
// paths opened are host paths from a listing.
Result<int> openForReading(std::string_view path, Opening opening) {
  checkInterrupt();
  const std::optional<std::string> written = writtenPath(path);
  if (!written) return Failure{ENOENT};
  auto openAt = [flags = openFlags(opening)](const std::string& host) {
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
  if (fd < 0) return failedOpen(error);
  return checked(fd, opening);
}

// No status is asked: a listing found a file there, and what stands there now is read as it is.
Result<int> openForReadingAt(int directory, const std::string& name) {
  checkInterrupt();
  const int fd = retryInterrupted(
      [&] { return openat(directory, name.c_str(), openFlags(Opening::anyFile)); });
  if (fd < 0) return failedOpen(errno);
  return fd;
}

Result<int> openInDirectory(const Directory& directory, std::string_view name) {
  checkInterrupt();
  const AtPath file = inDirectory(directory, name);
  const int fd = retryInterrupted(
      [&] { return openat(file.at, file.path.c_str(), openFlags(Opening::regularFile)); });
  if (fd < 0) return failedOpen(errno);
  return checked(fd, Opening::regularFile);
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

}  // namespace kavren::host::native
