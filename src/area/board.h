#pragma once

#include <cstddef>

#include "config/settings.h"
#include "intake/description_list.h"
#include "lists/board_lists.h"

namespace kavren {

// What the area pass reads and marks.
struct Board {
  const Settings& settings;
  const ArchiverList& archivers;
  DescriptionList& tics;
  DescriptionList& dscs;
  // New files left without an entry because an archiver ran out of time: the next run tries
  // them again.
  std::size_t postponedFiles = 0;
};

}  // namespace kavren
