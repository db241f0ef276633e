// A listed directory on Windows: no descriptor is held, its files are reached by the host paths
// the listing gives, as for any other path.

#include "host/files.h"
#include "host/native.h"
#include "host/listed_directory.h"

namespace kavren::host {

ListedDirectory::ListedDirectory(const Listing& listing) : listing_(&listing), handle_(-1) {}

ListedDirectory::ListedDirectory(const Text& directory)
    : directory_(directory), listing_(nullptr), handle_(-1) {}

ListedDirectory::~ListedDirectory() = default;

Result<int> ListedDirectory::openEntry(const Text& path, const Match& entry) const {
  return native::openForReading(listing().pathToEntry(path, entry));
}

Done ListedDirectory::deleteEntry(const Text& path, const Match& entry) const {
  return deleteFile(listing().pathToEntry(path, entry));
}

Done ListedDirectory::deleteName(const Text& path) const {
  return deleteFile(path);
}

}  // namespace kavren::host
