// A listed directory held open on POSIX hosts: its files opened and deleted relative to one
// descriptor of it, by the names the listing found.

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/host.h"
#include "platform/listed_directory.h"
#include "platform/posix_host.h"

namespace kavren::platform {

namespace {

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

// Deletes what `reaching`, the listing's answer for a path in the directory, names.
Done deleteReached(std::intptr_t handle, const std::string& host, const Text& reaching) {
  if (const std::optional<std::string> name = storedName(host, reaching); name && handle >= 0) {
    Done deleted = host::deleteFileAt(static_cast<int>(handle), *name);
    if (deleted || !goneSinceListed(deleted.failure())) return deleted;
  }
  return deleteFile(reaching);
}

}  // namespace

ListedDirectory::ListedDirectory(const Listing& listing) : listing_(listing), handle_(-1) {
  const std::string& host = listing.hostDirectory();
  if (!host.empty()) {
    handle_ = host::retryInterrupted(
        [&] { return open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  }
}

ListedDirectory::~ListedDirectory() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

Result<int> ListedDirectory::openEntry(const Text& path, const Match& entry) const {
  const Text reaching = listing_.pathToEntry(path, entry);
  const std::optional<std::string> name = storedName(listing_.hostDirectory(), reaching);
  if (name && handle_ >= 0) {
    Result<int> opened = host::openForReadingAt(static_cast<int>(handle_), *name);
    if (opened || !goneSinceListed(opened.failure())) return opened;
  }
  return host::openForReading(reaching);
}

Done ListedDirectory::deleteEntry(const Text& path, const Match& entry) const {
  return deleteReached(handle_, listing_.hostDirectory(), listing_.pathToEntry(path, entry));
}

Done ListedDirectory::deleteName(const Text& path) const {
  return deleteReached(handle_, listing_.hostDirectory(), listing_.pathToName(path));
}

}  // namespace kavren::platform
