// The Windows build has no libarchive: an archiver line that names the built-in reader is
// reported, and the reader is never asked.

#include "host/archive_reading.h"

namespace kavren::host {

bool archiveReaderBuilt() {
  return false;
}

std::optional<std::string> readRootMember(const std::string&, std::string_view, std::size_t) {
  return std::nullopt;
}

}  // namespace kavren::host
