#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "config/token_reader.h"
#include "intake/description_list.h"
#include "host/directory_listing.h"

namespace kavren {

// What an announcement (a TIC or DSC file) has said so far about the file it announces.
struct Announcement {
  Text fileName;
  Text description;
  // The lines that describe the file when `description` says nothing (a TIC's LDesc lines).
  std::vector<Text> longDescription;
  std::size_t longDescriptionBytes = 0;
};

// Takes one line of an announcement by its first word, reading the value that goes with that
// keyword from `reader`; false when the announcement has said all that is wanted from it.
// `word` is as written (compared ignoring case) and holds until the next read from `reader`.
using AnnouncementWord = bool (*)(std::string_view word, TokenReader& reader, Announcement& said);

// Reads every file of the listed directory matching `wildcard` as an announcement, line by line
// until the file ends or `take` wants no more, into a record under the file's own name.
// `directory` ends with its separator; a file whose path would not fit in a text is not read.
// Once the list is full the remaining files are left unread.
void readAnnouncements(const Text& directory, const host::DirectoryListing& listing,
                       std::string_view wildcard, AnnouncementWord take, DescriptionList& records);

// The line "<n> TIC's left for the next run" (`kind` TIC or DSC), and its report on standard
// output when the list left files unread.
std::string unreadLine(const DescriptionList& records, std::string_view kind);
void reportUnread(const DescriptionList& records, std::string_view kind);

}  // namespace kavren
