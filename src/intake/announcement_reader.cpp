#include "intake/announcement_reader.h"

#include <optional>

#include "base/path.h"

namespace kavren {

namespace {

DescriptionRecord readAnnouncement(const Text& path, const Text& sourceName,
                                   AnnouncementWord take) {
  TokenReader reader(path);
  Announcement said;
  Text word;
  bool wanted = true;
  do {
    reader.readWord(word);
    wanted = take(word, reader, said);
  } while (reader.ok() && wanted);
  return makeDescriptionRecord(sourceName, said.fileName, said.description);
}

}  // namespace

void readAnnouncements(const Text& directory, const platform::Listing& listing,
                       std::string_view wildcard, AnnouncementWord take, DescriptionList& records) {
  for (const platform::Match& match : listing.matches(wildcard, platform::SearchMask::files)) {
    if (std::optional<Text> path = joinWholePath(directory, match.name)) {
      records.insert(readAnnouncement(listing.pathToEntry(*path, match), match.name, take));
    }
  }
}

}  // namespace kavren
