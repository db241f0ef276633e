#pragma once

// A directory held as another run of kavren holds it, from the test's own process.

#include <string>

namespace kavren::testing {

class LockHolder {
 public:
  // Takes the directory's lock at once; ok() says whether it did.
  explicit LockHolder(const std::string& directory);
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Lets go as a run does: the lock file goes first.
  void release();

 private:
  std::string lockFile_;
  int fd_ = -1;
};

}  // namespace kavren::testing
