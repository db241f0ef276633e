#pragma once

#include "base/text.h"
#include "intake/description_list.h"

namespace kavren {

// Reads every *.DSC file of the directory and, depth first, of the tree below it.
void scanDscTree(const Text& directory, DescriptionList& dscs);

}  // namespace kavren
