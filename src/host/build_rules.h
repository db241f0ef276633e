#pragma once

// The differences between the two builds that the other layers apply: `kavren` (long names,
// split at the last point) and `kavren-dos` (8.3 names, split at the first point, 16-bit
// counts).

#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace kavren::host {

// A path taken apart: directory up to its last separator or colon, then name, then extension
// from a point (point included). kavren: last point, no cuts. kavren-dos: first point, name
// cut to 8, extension to 4, directory to 67.
struct PathParts {
  Text directory;
  Text name;
  Text extension;
};
PathParts splitPath(std::string_view path);

// MAXDESCRIPTIONLINES: the default (the largest value of the build's integer) and the value
// stored for a converted 32-bit number (kavren-dos keeps the low 16 bits, read as signed).
std::int32_t defaultMaxDescriptionLines();
std::int32_t storedMaxDescriptionLines(std::int32_t converted);

// The build's executable name, "kavren" or "kavren-dos", for the usage and version texts.
std::string_view programName();

}  // namespace kavren::host
