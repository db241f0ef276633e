#pragma once

#include "config/settings.h"
#include "intake/description_list.h"

namespace kavren {

// Reads every *.TIC file of TICDIR into the TIC list (appends a backslash to TICDIR first).
void scanTicDirectory(Settings& settings, DescriptionList& tics);

}  // namespace kavren
