// Opening and reading files on Windows, for the byte stream and the line reader.

#include <io.h>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/win32_host.h"

namespace kavren::platform::host {

OpenedForReading openForReading(std::string_view path) {
  std::string host = hostPath(path);
  DWORD attributes = win32::attributesOf(host);
  if (attributes == INVALID_FILE_ATTRIBUTES || win32::isDirectory(attributes)) return {-1, true};
  return {win32::adopt(win32::openFile(host, GENERIC_READ, OPEN_EXISTING)), false};
}

long readSome(int fd, unsigned char* buffer, std::size_t size) {
  checkInterrupt();
  DWORD got = 0;
  return win32::readNext(fd, buffer, size, got) ? static_cast<long>(got) : -1;
}

void closeFile(int fd) {
  _close(fd);
}

}  // namespace kavren::platform::host
