#pragma once

#include <cstddef>
#include "area/board.h"

#include "base/file_failure.h"
#include "base/text.h"

namespace kavren {

// Updates one area's FILES.BBS: reports missing files, with KILLMISSED drops their entries,
// and appends an entry for every new file: how many entries it added and dropped. The failure when
// the list cannot be handled: nothing more is done to the area, and the announcements of its files
// are marked kept.
struct AreaChanges {
  std::size_t entered = 0;
  std::size_t dropped = 0;  // entries of missing files
};
Result<AreaChanges, FileFailure> processArea(const Text& directory, Board& board);

}  // namespace kavren
