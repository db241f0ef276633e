#pragma once

// A private directory for one archiver run: whatever an archive holds lands there and goes
// with it, never in the working directory; a stop by signal removes it too.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/stop.h"

namespace kavren::host {

class ScratchDirectory {
 public:
  // A fresh, empty directory of the run's own (owner only) under the working directory, or,
  // where that cannot take it, under the system's temporary directory (TMPDIR, else /tmp).
  // Its name holds the run's process id: one that a killed run left there goes first.
  static Result<std::unique_ptr<ScratchDirectory>> make();

  // Removes the directory and everything in it, read-only and nested entries too, following no
  // link.
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // Its host path, for starting a command in it.
  const std::string& hostPath() const { return path_; }

  // Opens the file of that name (any letter case, the exact spelling first) for reading, by its
  // host descriptor, when it is a regular file of one link: ENOENT for a missing name, and for a
  // link, a directory, a FIFO or a device, none of which is ever opened.
  Result<int> openPlainFile(std::string_view name) const;

 private:
  ScratchDirectory(std::string path, std::intptr_t handle);

  std::string path_;
  std::intptr_t handle_;  // the host's descriptor of the directory (-1 when none)
  RemovalAtStop removal_;
};

}  // namespace kavren::host
