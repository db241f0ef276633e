#pragma once

// What stands in a directory under a name, seen without following a link: for a file that the
// run is to replace, which a planted link or a second spelling must not lead astray.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "host/directory.h"

namespace kavren::host {

enum class EntryKind { none, regularFile, link, other };

// What stands under `name` (as stored) in the directory; a link is not followed.
EntryKind entryKind(const Directory& directory, std::string_view name);

// The host path that the link under `name` in the directory leads to, every link on the way
// resolved. Fails when it leads to nothing, and with EXDEV on a host that follows no link to a
// file it replaces (Windows).
Result<std::string> linkTarget(const Directory& directory, std::string_view name);

// The names stored in the directory that equal `name` (no wildcards) ignoring case, whatever
// stands under each, read from the directory itself. Where names differ in more than letter
// case (Windows), the one name standing, if any.
std::vector<std::string> spellingsIn(const Directory& directory, std::string_view name);

// Whether the two paths name the same directory (hard links and links alike).
bool sameDirectory(std::string_view first, std::string_view second);

}  // namespace kavren::host
