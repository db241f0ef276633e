#pragma once

#include "base/collection.h"
#include "base/file_failure.h"
#include "base/text.h"
#include "config/settings.h"

namespace kavren {

// The area directories: upper case, no trailing backslash, sorted, no duplicates.
using AreaList = SortedTexts;

struct ArchiverRecord {
  Text extension;  // upper case, at most 3 characters, no point
  Text command;    // as written in the list: programs and options keep their case
};
using ArchiverList = Collection<ArchiverRecord>;

// Reads the area list (AREALIST) and the archiver list (ARCLIST). An area list that cannot
// be opened is reported and is the failure after which the run is to end, the archiver list
// not read; a missing archiver list is reported only.
FileDone loadLists(const Settings& settings, AreaList& areas, ArchiverList& archivers);

}  // namespace kavren
