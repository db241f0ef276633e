#pragma once

#include "area/board.h"
#include "base/file_failure.h"
#include "base/text.h"

namespace kavren {

// Updates one area's FILES.BBS: reports missing files, with KILLMISSED drops their entries,
// and appends an entry for every new file. The failure when the list cannot be handled, after
// which the run is to end: nothing more is done to the area.
FileDone processArea(const Text& directory, Board& board);

}  // namespace kavren
