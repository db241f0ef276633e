#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/collection.h"
#include "base/text.h"
#include "lists/board_lists.h"

namespace kavren {

// The description lines gathered for the file being entered, in order.
using DescriptionLines = Collection<Text>;

// How the archivers' runs for one file ended.
enum class Extraction {
  finished,  // every matching archiver ran, or could not be run
  timedOut,  // one ran out of time: the file is to wait for the next run
};

// Runs every archiver whose extension matches the file's (`extension` with its point, or
// empty) through COMSPEC, each in a private directory of its own that it is asked to extract
// FILE_ID.DIZ into, for at most `timeLimit` seconds (0: no limit), and appends the non-empty
// lines of each regular FILE_ID.DIZ until `lines` holds `wanted`. `hostPath` is the archive as
// the host spells it; a path holding command syntax runs nothing. The runs stop at the first
// that times out.
Extraction extractArchiveDescription(const ArchiverList& archivers, std::string_view hostPath,
                                     std::string_view extension, DescriptionLines& lines,
                                     std::size_t wanted, std::uint32_t timeLimit);

}  // namespace kavren
