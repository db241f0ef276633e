#include "intake/dsc_reader.h"

#include "intake/announcement_reader.h"
#include "intake/directory_walk.h"
#include "host/build_rules.h"
#include "host/directory_listing.h"

namespace kavren {

namespace {

// The last component of an OUT FILE path, as the build's path split leaves it.
Text outFileName(const Text& path) {
  host::PathParts parts = host::splitPath(path);
  return parts.name + parts.extension;
}

// The first OUT FILE that yields a name gives the file; the first non-empty SUBJ ends the read.
bool takeDscLine(std::string_view keyword, TokenReader& reader, Announcement& said) {
  if (said.fileName.empty() && equalIgnoringCase(keyword, "OUT")) {
    if (reader.readValueWord().view() == "FILE") {
      said.fileName = outFileName(reader.readValue(LineCase::upper));
    }
  } else if (equalIgnoringCase(keyword, "SUBJ")) {
    said.description = reader.readValue(LineCase::asWritten);
  }
  return said.description.empty();
}

}  // namespace

void scanDscTree(const Text& directory, DescriptionList& dscs) {
  walkTree(directory, [&](const Text& visited, const host::DirectoryListing& listing) {
    readAnnouncements(visited, listing, "*.DSC", takeDscLine, dscs);
  });
  reportUnread(dscs, "DSC");
}

}  // namespace kavren
