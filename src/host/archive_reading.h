#pragma once

// Reading one member of an archive in-process, with libarchive: no file is written and no
// program is started. The Windows build has no libarchive, and so no reader.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kavren::host {

// Entries looked at before an archive counts as holding no such member, so that a hostile
// archive of countless entries costs little.
inline constexpr std::size_t archiveEntryLimit = 65536;

// Whether this build carries the reader.
bool archiveReaderBuilt();

// The first maxBytes bytes of the regular file at the root of the archive (no directory in its
// name; a leading "./" counts as root) whose name equals upperName, an upper-case name, with
// a-z read as A-Z; the first such member when there are several. Nothing when the path is no
// regular file or no archive of a known format, when no such member stands among the first
// archiveEntryLimit entries, and when the member is encrypted or a read of its bytes fails (a
// damaged or truncated archive). A link, a directory or a device of that name is passed over.
std::optional<std::string> readRootMember(const std::string& hostPath, std::string_view upperName,
                                          std::size_t maxBytes);

}  // namespace kavren::host
