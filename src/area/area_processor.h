#pragma once

#include "area/board.h"
#include "base/file_failure.h"
#include "base/text.h"

namespace kavren {

// Updates one area's FILES.BBS: reports missing files, with KILLMISSED drops their entries,
// and appends an entry for every new file. The failure when the list cannot be handled: nothing
// more is done to the area, and the announcements of its files are marked kept.
FileDone processArea(const Text& directory, Board& board);

}  // namespace kavren
