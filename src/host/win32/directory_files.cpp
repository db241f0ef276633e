// A listed directory's files on Windows: no descriptor is held, they are reached by the host paths
// the listing gives, as for any other path.

#include "host/directory_files.h"
#include "host/files.h"
#include "host/native.h"

namespace kavren::host {

DirectoryFiles::DirectoryFiles(const DirectoryListing& listing) : listing_(&listing), handle_(-1) {}

DirectoryFiles::DirectoryFiles(const Text& directory)
    : directory_(directory), listing_(nullptr), handle_(-1) {}

DirectoryFiles::~DirectoryFiles() = default;

Result<int> DirectoryFiles::openEntry(const Text& path, const DirectoryEntry& entry) const {
  return native::openForReading(listing().pathToEntry(path, entry));
}

Done DirectoryFiles::deleteEntry(const Text& path, const DirectoryEntry& entry) const {
  return deleteFile(listing().pathToEntry(path, entry));
}

Done DirectoryFiles::deleteName(const Text& path) const {
  return deleteFile(path);
}

}  // namespace kavren::host
