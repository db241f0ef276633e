#include "intake/tic_reader.h"

#include "base/path.h"
#include "intake/announcement_reader.h"
#include "host/directory_listing.h"

namespace kavren {

namespace {

// Every word is a keyword candidate, wherever it stands; a later DESC or FILE replaces an
// earlier one.
bool takeTicWord(std::string_view word, TokenReader& reader, Announcement& said) {
  if (equalIgnoringCase(word, "DESC")) {
    said.description = reader.readLine(LineCase::asWritten);
  } else if (equalIgnoringCase(word, "FILE")) {
    said.fileName = reader.readWord();
  }
  return true;
}

}  // namespace

void scanTicDirectory(const Text& ticDir, DescriptionList& tics) {
  const Text directory = directoryPrefix(ticDir);
  const host::DirectoryListing listing = host::DirectoryListing::read(directory);
  readAnnouncements(directory, listing, "*.TIC", takeTicWord, tics);
  reportUnread(tics, "TIC");
}

}  // namespace kavren
