#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/collection.h"
#include "base/result.h"
#include "base/text.h"
#include "config/board_lists.h"

namespace kavren {

// The description lines gathered for the file being entered, in order.
using DescriptionLines = Collection<Text>;

// Why a file's archivers did not all run to their end, as its screen line says it: the file is
// to wait for the next run.
struct HeldBack {
  std::string reason;
};
// Done when every matching archiver ran.
using Extraction = Result<std::monostate, HeldBack>;

// Reads the FILE_ID.DIZ of the file's archive (`hostPath`, as the host spells it) with every
// archiver whose extension matches the file's (`extension` with its point, or empty), in list
// order, and appends its non-empty lines until `lines` holds `wanted`. The built-in reader reads
// the member in-process; any other archiver runs through the command interpreter, in a private
// directory of its own that it is asked to extract FILE_ID.DIZ into, for at most `timeLimit`
// seconds (0: no limit). The runs stop at the first that times out or cannot be run.
Extraction extractArchiveDescription(const ArchiverList& archivers, std::string_view hostPath,
                                     std::string_view extension, DescriptionLines& lines,
                                     std::size_t wanted, std::uint32_t timeLimit);

}  // namespace kavren
