#pragma once

// A directory held open while the files its listing found are read or deleted: such a file is
// reached by its name as stored, relative to the directory, instead of its whole path being
// looked up again component by component.

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "base/text.h"
#include "host/directory_listing.h"

namespace kavren::host {

class DirectoryFiles {
 public:
  // The listing must outlive this and stay unchanged meanwhile.
  explicit DirectoryFiles(const DirectoryListing& listing);
  // The directory as kavren names it (ending with its separator), read only should a file need
  // its listing.
  explicit DirectoryFiles(const Text& directory);
  ~DirectoryFiles();
  DirectoryFiles(const DirectoryFiles&) = delete;
  DirectoryFiles& operator=(const DirectoryFiles&) = delete;

  // Opens the file that the listing found as `entry` for reading, by its host descriptor, as
  // native::openForReading opens `path` (this directory joined with the entry's name), in one call
  // where it can: a directory put in the file's place since the listing may then open, and fail
  // its first read (EISDIR) instead of the open, which leaves a reader with no bytes either way.
  Result<int> openEntry(const Text& path, const DirectoryEntry& entry) const;
  // Deletes that entry as deleteFile(path) would.
  Done deleteEntry(const Text& path, const DirectoryEntry& entry) const;
  // Deletes the file that `path`, this directory joined with a name, names, as deleteFile(path)
  // would, whether the listing holds the name or not.
  Done deleteName(const Text& path) const;

 private:
  // Deletes what `reaching`, the listing's answer for a path of this directory, names.
  Done deleteReached(const Text& reaching) const;
  const DirectoryListing& listing() const {
    if (listing_ == nullptr) listing_ = &read_.emplace(DirectoryListing::read(directory_));
    return *listing_;
  }

  Text directory_;
  mutable std::optional<DirectoryListing> read_;
  mutable const DirectoryListing* listing_;
  std::intptr_t handle_;  // the host's descriptor of the directory (-1 when none held)
};

}  // namespace kavren::host
