#pragma once

// Reading one member of an archive with libarchive: no file is written and no program is
// started. The Windows build has no libarchive, and so no reader.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kavren::host {

// Entries looked at before an archive counts as holding no such member, so that a hostile
// archive of countless entries costs little.
inline constexpr std::size_t archiveEntryLimit = 65536;

// The memory that reading an archive may take beyond what the run holds: a bomb's dictionary of
// a gigabyte is refused.
inline constexpr std::uint64_t readerMemoryLimit = std::uint64_t{256} << 20;

// What else reading one archive may cost, so that no bomb of an archive stalls the run.
struct ReadingBudget {
  std::uint32_t seconds = 0;  // 0 for no limit
  // Decompressed out of an archive that is one compressed stream (a tar.bz2) before the member
  // is found; the other formats reach their members without decompressing the ones before.
  std::uint64_t dataBytes = std::uint64_t{64} << 20;
};

// The part of its budget that an archive ran past, or `damaged`: a read of it failed otherwise
// (a damaged or truncated archive, or no archive of a known format).
enum class Overrun { time, data, memory, damaged };

// Whether this build carries the reader.
bool archiveReaderBuilt();

// The first maxBytes bytes of the regular file at the root of the archive (no directory in its
// name; a leading "./" counts as root) whose name equals upperName, an upper-case name, with
// a-z read as A-Z; the first such member when there are several. Nothing when the path is no
// regular file, when no such member stands among the first archiveEntryLimit entries, and when
// the member is encrypted. A link, a directory or a device of that name is passed over. An
// archive that needs more than the budget to be read fails with the part it ran past; one whose
// reading fails otherwise fails as damaged.
Result<std::optional<std::string>, Overrun> readRootMember(const std::string& hostPath,
                                                           std::string_view upperName,
                                                           std::size_t maxBytes,
                                                           const ReadingBudget& budget = {});

// Whether the file at the path was modified within the last `seconds` seconds: an upload that
// may still be under way. False when its time cannot be learned.
bool modifiedWithin(const std::string& hostPath, std::uint32_t seconds);

}  // namespace kavren::host
