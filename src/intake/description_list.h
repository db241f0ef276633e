#pragma once

#include <string_view>

#include "base/collection.h"
#include "base/text.h"

namespace kavren {

// What one TIC or DSC file said about one file.
struct DescriptionRecord {
  bool used = false;           // set when the described file was found in a file area
  Text sourceName;             // the announcement's own name, at most 12 characters
  Text fileName;               // the described file, upper case, at most 12 characters: the key
  Text description;            // one line, as written
  bool sourceNameCut = false;  // the announcement's name did not fit: it deletes nothing
};

DescriptionRecord makeDescriptionRecord(std::string_view sourceName, std::string_view fileName,
                                        std::string_view description);

// Records by described file, in byte order; the first record for a name stays.
class DescriptionList {
 public:
  // False when a record for the name was present; the new one is dropped.
  bool insert(DescriptionRecord record);
  DescriptionRecord* find(const Text& fileName);
  const DescriptionRecord* find(const Text& fileName) const;
  // Marks the record for the name used, when there is one.
  void markUsed(std::string_view fileName);
  std::size_t count() const { return records_.count(); }
  auto begin() const { return records_.begin(); }  // pairs of (fileName, record)
  auto end() const { return records_.end(); }

  // Whether the list holds as many records as the build's collections can: the announcements
  // not read yet are left for the next run.
  bool full() const;
  // Notes an announcement file about to be read (by its path) or left unread. A list that can
  // fill remembers the files it read, so that the clean-up deletes none that it did not read.
  void noteRead(const Text& path);
  void leaveUnread(std::size_t count) { unread_ += count; }
  // The announcement files left unread for the next run.
  std::size_t unread() const { return unread_; }
  // Whether the clean-up of every announcement file may delete the one at the path: any, unless
  // some were left unread; then only the ones read.
  bool deletableByYes(const Text& path) const;

 private:
  SortedCollection<DescriptionRecord> records_;
  GatheredTexts read_;
  std::size_t unread_ = 0;
};

}  // namespace kavren
