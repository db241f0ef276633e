#pragma once

// Advisory locks on directories, so that kavren runs started at once on one board take turns.

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/result.h"
#include "host/directory.h"
#include "host/stop.h"

namespace kavren::host {

// How long a run waits for a directory that another holds, in seconds, before it gives up.
inline constexpr std::uint32_t lockWaitLimit = 10 * 60;

// Where the host locks through a file: its name in the directory, hidden from every search.
inline constexpr std::string_view lockFileName = ".kavren-lock";

// An advisory lock on a directory, held while the object lives, with the directory open for
// reaching its files.
class DirectoryLock {
 public:
  // Opens the directory and locks it, waiting while another holder has it: EWOULDBLOCK when it
  // still does after `patience` seconds; a wait of more than a second says so once on standard
  // output. The wait ends at Ctrl-C in the build that ends on it.
  // A directory that this run cannot write, or that cannot be locked, is used unlocked: a run
  // that cannot write an area must not hold up one that can, and no one who cannot write it
  // holds it. A preview waits for a run that holds the directory and holds off runs while it
  // looks, but leaves nothing in it. One this run already holds is not locked again.
  static Result<std::unique_ptr<DirectoryLock>> take(std::string_view directory,
                                                     std::uint32_t patience = lockWaitLimit);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  const Directory& directory() const { return directory_; }

 private:
  explicit DirectoryLock(std::string_view directory) : directory_(directory) {}

  Directory directory_;
  std::intptr_t held_ = -1;  // the host's descriptor or handle of the lock, -1 when none
  RemovalAtStop removal_;    // what a stop clears of the lock where the host leaves a trace
};

}  // namespace kavren::host
