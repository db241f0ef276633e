#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "host/directory_listing.h"

namespace kavren {

// Calls visit(directory with its separator, its listing) for the directory and then, depth
// first, for every subdirectory below it. Never enters a directory reached through a symbolic
// link or one whose path would not fit in a text, so the walk stays inside the tree; nor one
// visited before, as a path that the build cuts short names a directory met already.
using DirectoryVisit = std::function<void(const Text&, const host::DirectoryListing&)>;
void walkTree(const Text& directory, const DirectoryVisit& visit);

}  // namespace kavren
