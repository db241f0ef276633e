#pragma once

#include <cstddef>
#include <string_view>

#include "base/collection.h"
#include "base/text.h"
#include "lists/board_lists.h"

namespace kavren {

// The description lines gathered for the file being entered, in order.
using DescriptionLines = Collection<Text>;

// Runs every archiver whose extension matches the file's (`extension` with its point, or
// empty) through COMSPEC, each asked to extract FILE_ID.DIZ into the working directory, and
// appends the non-empty lines of each extracted FILE_ID.DIZ until `lines` holds `wanted`.
// `hostPath` is the archive as the host spells it; a path holding command syntax runs nothing.
void extractArchiveDescription(const ArchiverList& archivers, std::string_view hostPath,
                               std::string_view extension, DescriptionLines& lines,
                               std::size_t wanted);

}  // namespace kavren
