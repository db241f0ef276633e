// The Windows build has no libarchive: an archiver line that names the built-in reader is
// reported, and the reader is never asked.

#include "host/archive_reading.h"

namespace kavren::host {

bool archiveReaderBuilt() {
  return false;
}

Result<std::optional<std::string>, Overrun> readRootMember(const std::string&, std::string_view,
                                                           std::size_t, const ReadingBudget&) {
  return std::optional<std::string>();
}

// Asked only of a damaged archive, which the Windows build never reads.
bool modifiedWithin(const std::string&, std::uint32_t) {
  return false;
}

}  // namespace kavren::host
