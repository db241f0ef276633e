#pragma once

#include "base/text.h"
#include "intake/description_list.h"

namespace kavren {

// Reads every *.TIC file of TICDIR (a trailing separator is added when it has none) into the
// TIC list.
void scanTicDirectory(const Text& ticDir, DescriptionList& tics);

}  // namespace kavren
