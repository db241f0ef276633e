/*
 * Turns the announcement files of a directory into records of a DescriptionList. Each matching
 * file is read line by line, with the caller's AnnouncementWord function filling an Announcement,
 * which then becomes one record. The list's limit is checked before a file is opened, and files
 * beyond it are counted as unread, for the report and for the clean-up's decision on what may go.
 */
#include "intake/announcement_reader.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/path.h"
#include "host/directory_files.h"
#include "host/runtime.h"

namespace kavren {

namespace {

DescriptionRecord readAnnouncement(const Result<int>& opened, const Text& sourceName,
                                   AnnouncementWord take) {
  TokenReader reader(opened);
  Announcement said;
  bool wanted = true;
  do {
    // The word holds until the next read, so the function gets it before skipLine drops the rest
    // of the line. It is called at least once, even for an empty file.
    wanted = take(reader.readWordAsWritten(), reader, said);
    reader.skipLine();
  } while (!reader.ended() && wanted);
  std::vector<Text> description = said.description.empty() ? std::move(said.longDescription)
                                                           : std::vector<Text>{said.description};
  return makeDescriptionRecord(sourceName, said.fileName, std::move(description));
}

}  // namespace

void readAnnouncements(const Text& directory, const host::DirectoryListing& listing,
                       std::string_view wildcard, AnnouncementWord take, DescriptionList& records) {
  const host::DirectoryFiles listed(listing);
  listing.forEachMatch(wildcard, host::SearchMask::files, [&](const host::DirectoryEntry& match) {
    // One more record would end the run before the clean-up, every night alike.
    if (records.full()) {
      records.leaveUnread(1);
    } else if (std::optional<Text> path = joinWholePath(directory, match.name)) {
      // Noted before the insertion, whose result is ignored: a second announcement of the same
      // file name adds no record but still counts as read.
      records.noteRead(*path);
      records.insert(readAnnouncement(listed.openEntry(*path, match), match.name, take));
    }
  });
}

std::string unreadLine(const DescriptionList& records, std::string_view kind) {
  return std::to_string(records.unread()) + " " + std::string(kind) + "'s left for the next run";
}

void reportUnread(const DescriptionList& records, std::string_view kind) {
  if (records.unread() > 0) host::writeLine(unreadLine(records, kind));
}

}  // namespace kavren
