// Opening and reading files on POSIX hosts, for the byte stream and the line reader.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host.h"
#include "platform/platform.h"

namespace kavren::platform::host {

// POSIX opens a directory for reading; kavren reads it as a missing file.
OpenedForReading openForReading(std::string_view path) {
  std::string host = hostPath(path);
  if (host.empty()) return {-1, true};
  int fd = retryInterrupted([&] { return open(host.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return {-1, errno == ENOENT || errno == ENOTDIR};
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
