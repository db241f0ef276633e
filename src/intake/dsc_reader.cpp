#include "intake/dsc_reader.h"

#include <optional>

#include "config/token_reader.h"
#include "intake/directory_walk.h"
#include "platform/build_rules.h"
#include "platform/listing.h"

namespace kavren {

namespace {

// The last component of an OUT FILE path, as the build's path split leaves it.
Text outFileName(const Text& path) {
  platform::PathParts parts = platform::splitPath(path);
  return parts.name + parts.extension;
}

// The first OUT FILE that yields a name gives the file; the first non-empty SUBJ ends the read.
DescriptionRecord readDsc(const Text& path, const Text& sourceName) {
  TokenReader reader(path);
  Text fileName;
  Text description;
  Text word;
  do {
    reader.readWord(word);
    if (fileName.empty() && word.view() == "OUT") {
      if (reader.readWord().view() == "FILE")
        fileName = outFileName(reader.readLine(LineCase::upper));
    } else if (word.view() == "SUBJ") {
      description = reader.readLine(LineCase::asWritten);
    }
  } while (reader.ok() && description.empty());
  return makeDescriptionRecord(sourceName, fileName, description);
}

}  // namespace

void scanDscTree(const Text& directory, DescriptionList& dscs) {
  walkTree(directory, [&](const Text& visited, const platform::Listing& listing) {
    for (const platform::Match& match : listing.matches("*.DSC", platform::SearchMask::files)) {
      if (std::optional<Text> path = pathIn(visited, match.name)) {
        dscs.insert(readDsc(listing.pathToEntry(*path, match), match.name));
      }
    }
  });
}

}  // namespace kavren
