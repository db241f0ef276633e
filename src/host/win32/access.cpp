// The permission checks of the running user on Windows: the read-only attribute and _access,
// which knows no execute permission.

#include "host/access.h"

#include <io.h>

#include <cerrno>
#include <string>

#include "host/native.h"
#include "host/paths.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

Done mayUse(std::string_view path, Use use) {
  native::checkInterrupt();
  const std::string host = hostPath(path);
  const DWORD attributes = host.empty() ? INVALID_FILE_ATTRIBUTES : win32::attributesOf(host);
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failure{ENOENT};
  const bool directory = win32::isDirectory(attributes);
  if (directory && use == Use::read) return Failure{ENOENT};
  if (directory && use == Use::run) return Failure{EISDIR};
  constexpr int readable = 4;
  constexpr int writable = 2;
  constexpr int present = 0;
  int mode = present;
  if (use == Use::read) mode = readable;
  if (use == Use::write && !directory) mode = writable;
  if (_access(host.c_str(), mode) != 0) return Failure{errno};
  return done();
}

}  // namespace kavren::host
