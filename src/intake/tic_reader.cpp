#include "intake/tic_reader.h"

#include <optional>

#include "config/token_reader.h"
#include "intake/directory_walk.h"
#include "platform/listing.h"

namespace kavren {

namespace {

// Every word is a keyword candidate, wherever it stands; a later DESC or FILE replaces an
// earlier one.
DescriptionRecord readTic(const Text& path, const Text& sourceName) {
  TokenReader reader(path);
  Text fileName;
  Text description;
  Text word;
  do {
    reader.readWord(word);
    if (word.view() == "DESC") {
      description = reader.readLine(LineCase::asWritten);
    } else if (word.view() == "FILE") {
      fileName = reader.readWord();
    }
  } while (reader.ok());
  return makeDescriptionRecord(sourceName, fileName, description);
}

}  // namespace

void scanTicDirectory(Settings& settings, DescriptionList& tics) {
  settings.ticDir = withSeparator(settings.ticDir);
  const platform::Listing listing = platform::Listing::read(settings.ticDir);
  for (const platform::Match& match : listing.matches("*.TIC", platform::SearchMask::files)) {
    if (std::optional<Text> path = pathIn(settings.ticDir, match.name)) {
      tics.insert(readTic(listing.pathToEntry(*path, match), match.name));
    }
  }
}

}  // namespace kavren
