#pragma once

#include "base/shortfalls.h"
#include "config/board_lists.h"
#include "config/settings.h"
#include "intake/description_list.h"

namespace kavren {

// What the area pass reads and marks, and where it notes what it could not do.
struct Board {
  const Settings& settings;
  const AreaList& areas;  // a list may be a link to a list in any of them
  const ArchiverList& archivers;
  DescriptionList& tics;
  DescriptionList& dscs;
  Shortfalls& shortfalls;
};

}  // namespace kavren
