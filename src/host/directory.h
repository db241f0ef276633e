#pragma once

// A directory that the run works in for a while (an area): its path resolved once and, where the
// host reaches a directory's files through a descriptor of it, held open.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavren::host {

class Directory {
 public:
  // Resolves the path; a directory that cannot be opened is still reached by its host path.
  explicit Directory(std::string_view path);
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // The directory as the host spells it; empty when the path names an unmapped drive.
  const std::string& hostPath() const { return hostPath_; }
  // The host path of the file under `name` (its name on disk) in the directory, whole.
  std::string hostPathOf(std::string_view name) const;
  // The host's descriptor of the open directory, -1 when it is not open.
  std::intptr_t handle() const { return handle_; }

 private:
  std::string hostPath_;
  std::intptr_t handle_ = -1;
};

}  // namespace kavren::host
