#pragma once

// Advisory locks on directories, so that kavren runs started at once on one board take turns.

#include <cstdint>
#include <string_view>

#include "host/directory.h"

namespace kavren::host {

// An advisory lock on a directory, held while the object lives, with the directory open for
// reaching its files. The wait ends at Ctrl-C in the build that ends on it. A directory that
// cannot be locked is used unlocked; one this run already holds is not locked again.
class DirectoryLock {
 public:
  explicit DirectoryLock(std::string_view directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  const Directory& directory() const { return directory_; }

 private:
  Directory directory_;
  std::intptr_t held_ = -1;  // the host's descriptor or handle of the lock, -1 when none
};

}  // namespace kavren::host
