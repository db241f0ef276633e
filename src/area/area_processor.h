#pragma once

#include "area/board.h"
#include "base/text.h"

namespace kavren {

// Updates one area's FILES.BBS: reports missing files, with KILLMISSED drops their entries,
// and appends an entry for every new file. Ends the run when the list cannot be handled.
void processArea(const Text& directory, Board& board);

}  // namespace kavren
