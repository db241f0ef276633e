// A directory held open on POSIX hosts: its files opened and deleted relative to one
// descriptor of it, by the names the listing found.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "base/path.h"
#include "host/directory_files.h"
#include "host/files.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/posix/posix_host.h"

namespace kavren::host {

namespace {

// Whether the path's last component is `stored`, the entry's name as stored, and the path is
// taken whole: resolving the path takes that spelling first, so the listing need not be asked.
bool namesAsStored(std::string_view path, std::string_view stored) {
  auto endsComponent = [](char c) { return isSeparator(c) || c == ':'; };
  return path.size() > stored.size() && path.ends_with(stored) &&
         endsComponent(path[path.size() - stored.size() - 1]) &&
         std::ranges::none_of(stored, endsComponent) && namedWhole(path);
}

// The path's last component where the path is taken whole: the spelling tried first.
std::optional<std::string> writtenName(const Text& path) {
  if (!namedWhole(path)) return std::nullopt;
  return std::string(path.view().substr(directoryLength(path)));
}

// The name that `reaching`, the listing's answer for a path, has in the listed directory `host`:
// none unless it is a host path right in that directory, which only resolving can place.
std::optional<std::string> storedName(std::string_view host, std::string_view reaching) {
  if (host.empty()) return std::nullopt;
  const std::size_t prefix = host.size() + (host.back() == '/' ? 0 : 1);
  if (reaching.size() <= prefix || !reaching.starts_with(host) || reaching[prefix - 1] != '/' ||
      reaching.find('/', prefix) != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(reaching.substr(prefix));
}

// A file gone since the listing is looked for again by its path, in any spelling, as before.
bool goneSinceListed(const Failure& failure) {
  return failure.error == ENOENT;
}

// Opens the file by its name relative to the directory (none: not known), or else by `path`.
Result<int> openBy(std::intptr_t handle, const std::string* name, const Text& path) {
  if (name != nullptr && handle >= 0) {
    Result<int> opened = native::openForReadingAt(static_cast<int>(handle), *name);
    if (opened || !goneSinceListed(opened.failure())) return opened;
  }
  return native::openForReading(path);
}

// Deletes the file by its name relative to the directory (none: not known), or else as
// `fallback` does.
template <class Fallback>
Done deleteBy(std::intptr_t handle, const std::string* name, Fallback fallback) {
  if (name != nullptr && handle >= 0) {
    Done deleted = native::deleteFileAt(static_cast<int>(handle), *name);
    if (deleted || !goneSinceListed(deleted.failure())) return deleted;
  }
  return fallback();
}

std::intptr_t openDirectory(const std::string& host) {
  if (host.empty()) return -1;
  return native::retryInterrupted(
      [&] { return open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
}

}  // namespace

DirectoryFiles::DirectoryFiles(const DirectoryListing& listing)
    : listing_(&listing), handle_(openDirectory(listing.hostDirectory())) {}

DirectoryFiles::DirectoryFiles(const Text& directory)
    : directory_(directory), listing_(nullptr), handle_(openDirectory(hostPath(directory))) {}

DirectoryFiles::~DirectoryFiles() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

Result<int> DirectoryFiles::openEntry(const Text& path, const DirectoryEntry& entry) const {
  if (namesAsStored(path, entry.diskName)) {
    const std::string stored(entry.diskName);
    return openBy(handle_, &stored, path);
  }
  const Text reaching = listing().pathToEntry(path, entry);
  const std::optional<std::string> name = storedName(listing().hostDirectory(), reaching);
  return openBy(handle_, name ? &*name : nullptr, reaching);
}

Done DirectoryFiles::deleteEntry(const Text& path, const DirectoryEntry& entry) const {
  if (namesAsStored(path, entry.diskName)) {
    const std::string stored(entry.diskName);
    return deleteBy(handle_, &stored, [&] { return deleteFile(path); });
  }
  return deleteReached(listing().pathToEntry(path, entry));
}

// The name as written is tried first; only where it does not stand in the directory in that
// spelling is the listing asked which one resolving reaches.
Done DirectoryFiles::deleteName(const Text& path) const {
  const std::optional<std::string> name = writtenName(path);
  return deleteBy(handle_, name ? &*name : nullptr,
                  [&] { return deleteReached(listing().pathToName(path)); });
}

Done DirectoryFiles::deleteReached(const Text& reaching) const {
  const std::optional<std::string> name = storedName(listing().hostDirectory(), reaching);
  return deleteBy(handle_, name ? &*name : nullptr, [&] { return deleteFile(reaching); });
}

}  // namespace kavren::host
