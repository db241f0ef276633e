#pragma once

#include <cstddef>

#include "base/shortfalls.h"
#include "base/text.h"
#include "config/settings.h"
#include "intake/description_list.h"

namespace kavren {

// Deletes the TIC files of TICDIR: all of them (Yes) or those of used records (Used). A kept
// record's file stays; a file that cannot be deleted is a shortfall. How many were deleted.
std::size_t deleteTicFiles(const Text& ticDir, KillMode mode, const DescriptionList& tics,
                           Shortfalls& shortfalls);

// Deletes the DSC files of the tree: all of them (Yes) or those named by used records (Used). A
// kept record's file stays, with the same shortfalls. How many were deleted.
std::size_t deleteDscFiles(const Text& directory, KillMode mode, const DescriptionList& dscs,
                           Shortfalls& shortfalls);

}  // namespace kavren
