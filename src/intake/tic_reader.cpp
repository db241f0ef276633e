#include "intake/tic_reader.h"

#include "base/path.h"
#include "intake/announcement_reader.h"
#include "host/listing.h"

namespace kavren {

namespace {

// A later DESC or FILE replaces an earlier one.
bool takeTicLine(std::string_view keyword, TokenReader& reader, Announcement& said) {
  if (equalIgnoringCase(keyword, "DESC")) {
    said.description = reader.readValue(LineCase::asWritten);
  } else if (equalIgnoringCase(keyword, "FILE")) {
    said.fileName = reader.readValueWord();
  }
  return true;
}

}  // namespace

void scanTicDirectory(const Text& ticDir, DescriptionList& tics) {
  const Text directory = directoryPrefix(ticDir);
  const host::Listing listing = host::Listing::read(directory);
  readAnnouncements(directory, listing, "*.TIC", takeTicLine, tics);
  reportUnread(tics, "TIC");
}

}  // namespace kavren
