#include "intake/tic_reader.h"

#include <cstddef>
#include <utility>

#include "base/path.h"
#include "intake/announcement_reader.h"
#include "host/directory_listing.h"

namespace kavren {

namespace {

// As much of a long description as of a FILE_ID.DIZ is read, a line end counted as a byte.
constexpr std::size_t longDescriptionBytes = std::size_t{64} * 1024;

// An LDESC line is a FILE_ID.DIZ's line as the tosser copied it.
void addLongLine(Text line, Announcement& said) {
  said.longDescriptionBytes += line.size() + 1;
  if (said.longDescriptionBytes <= longDescriptionBytes) {
    said.longDescription.push_back(std::move(line));
  }
}

// A later DESC or FILE replaces an earlier one.
bool takeTicLine(std::string_view keyword, TokenReader& reader, Announcement& said) {
  if (equalIgnoringCase(keyword, "DESC")) {
    said.description = reader.readValue(LineCase::asWritten);
  } else if (equalIgnoringCase(keyword, "LDESC")) {
    addLongLine(reader.readRestOfLine(), said);
  } else if (equalIgnoringCase(keyword, "FILE")) {
    said.fileName = reader.readValueWord();
  }
  return true;
}

}  // namespace

void scanTicDirectory(const Text& ticDir, DescriptionList& tics) {
  const Text directory = directoryPrefix(ticDir);
  const host::DirectoryListing listing = host::DirectoryListing::read(directory);
  readAnnouncements(directory, listing, "*.TIC", takeTicLine, tics);
  reportUnread(tics, "TIC");
}

}  // namespace kavren
