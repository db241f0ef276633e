#pragma once

#include "intake/description_list.h"
#include "run/settings.h"

namespace kavren {

// Reads every *.TIC file of TICDIR into the TIC list (appends a backslash to TICDIR first).
void scanTicDirectory(Settings& settings, DescriptionList& tics);

}  // namespace kavren
