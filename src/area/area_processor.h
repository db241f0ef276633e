#pragma once

#include "intake/description_list.h"
#include "lists/board_lists.h"
#include "platform/text.h"
#include "run/settings.h"

namespace kavren {

// What the area pass reads and marks.
struct Board {
  const Settings& settings;
  const ArchiverList& archivers;
  DescriptionList& tics;
  DescriptionList& dscs;
};

// Updates one area's FILES.BBS: reports missing files, with KILLMISSED drops their entries,
// and appends an entry for every new file. Ends the run when the list cannot be handled.
void processArea(const Text& directory, Board& board);

}  // namespace kavren
