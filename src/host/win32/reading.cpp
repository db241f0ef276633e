// Opening and reading files on Windows, for the byte stream and the line reader.

#include <io.h>

#include "host/native.h"
#include "host/paths.h"
#include "host/win32/win32_host.h"

namespace kavren::host::native {

Result<int> openForReading(std::string_view path, Opening opening) {
  std::string host = hostPath(path);
  DWORD attributes = win32::attributesOf(host);
  if (attributes == INVALID_FILE_ATTRIBUTES || win32::isDirectory(attributes)) {
    return Failure{ENOENT};
  }
  // A board's list is never read through a link (a reparse point).
  if (opening == Opening::regularFile && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return Failure{ELOOP};
  }
  HANDLE handle = win32::openFile(host, GENERIC_READ, OPEN_EXISTING);
  // A device or a pipe is no regular file: reading it could stall the run or never end.
  if (opening != Opening::anyFile && handle != INVALID_HANDLE_VALUE &&
      GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return Failure{EINVAL};
  }
  return win32::adopt(handle);
}

Result<int> openInDirectory(const Directory& directory, std::string_view name) {
  return openForReading(win32::pathIn(directory, name), Opening::regularFile);
}

Result<std::size_t> readSome(int fd, unsigned char* buffer, std::size_t size) {
  checkInterrupt();
  DWORD got = 0;
  if (!win32::readNext(fd, buffer, size, got)) return win32::lastFailure();
  return static_cast<std::size_t>(got);
}

Done closeFile(int fd) {
  if (_close(fd) != 0) return Failure{errno};
  return done();
}

}  // namespace kavren::host::native
