// The permission checks of the running user, by access(2) on the host path.

#include "host/access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/native.h"
#include "host/paths.h"
#include "host/posix/posix_host.h"

namespace kavren::host {

Done mayUse(std::string_view path, Use use) {
  native::checkInterrupt();
  const std::string host = hostPath(path);
  struct stat status;
  if (host.empty()) return Failure{ENOENT};
  if (stat(host.c_str(), &status) != 0) return Failure{errno};
  const bool directory = S_ISDIR(status.st_mode);
  if (directory && use == Use::read) return Failure{ENOENT};
  if (directory && use == Use::run) return Failure{EISDIR};
  // access(2) lets root write any file; the host does not.
  if (!directory && use == Use::write && native::readOnly(status.st_mode)) return Failure{EACCES};
  int mode = X_OK;
  if (use == Use::read) mode = R_OK;
  if (use == Use::write) mode = directory ? W_OK | X_OK : W_OK;
  if (access(host.c_str(), mode) != 0) return Failure{errno};
  return done();
}

}  // namespace kavren::host
