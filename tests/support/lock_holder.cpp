#include "support/lock_holder.h"

#include <fcntl.h>
#include <unistd.h>

#include "host/locks.h"

namespace kavren::testing {

LockHolder::LockHolder(const std::string& directory)
    : lockFile_(directory + "/" + std::string(host::lockFileName)) {
  fd_ = open(lockFile_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  struct flock request {};
  request.l_type = F_WRLCK;
  if (fd_ >= 0 && fcntl(fd_, F_SETLK, &request) != 0) release();
}

void LockHolder::release() {
  if (fd_ < 0) return;
  unlink(lockFile_.c_str());
  close(fd_);
  fd_ = -1;
}

}  // namespace kavren::testing
