// Opening and reading files on POSIX hosts, for the byte stream and the line reader.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/host.h"
#include "platform/platform.h"

namespace kavren::platform::host {

// POSIX opens a directory for reading; kavren reads it as a missing file. The path as written
// is tried first: where it opens, it is what resolving its letter case would reach, and most
// paths opened are host paths from a listing.
OpenedForReading openForReading(std::string_view path) {
  checkInterrupt();
  const std::optional<std::string> written = writtenPath(path);
  if (!written) return {-1, true};
  auto openAt = [](const std::string& host) {
    return retryInterrupted([&] { return open(host.c_str(), O_RDONLY | O_CLOEXEC); });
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
  if (fd < 0) return {-1, error == ENOENT || error == ENOTDIR};
  struct stat status;
  if (fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
    bool directory = S_ISDIR(status.st_mode);
    close(fd);
    return {-1, directory};
  }
  return {fd, false};
}

long readSome(int fd, unsigned char* buffer, std::size_t size) {
  checkInterrupt();
  return retryInterrupted([&] { return ::read(fd, buffer, size); });
}

void closeFile(int fd) {
  close(fd);
}

}  // namespace kavren::platform::host
