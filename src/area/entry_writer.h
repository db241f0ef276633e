#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "area/archive_extraction.h"
#include "area/board.h"
#include "base/result.h"
#include "base/text.h"
#include "platform/files.h"
#include "platform/reading.h"

namespace kavren {

// An area's FILES.BBS opened for appending, written in the line-end style it was read with.
class EntryList {
 public:
  // `lastLineOpen`: the list ends in a line without its line end, which the first entry
  // supplies so that it does not run on in that line.
  EntryList(std::unique_ptr<platform::OutputFile> file, platform::LineStyle style,
            bool lastLineOpen);

  std::string_view lineEnd() const { return platform::lineEnd(style_); }
  // Writes one whole entry in a single write; a failure when it did not reach the list.
  Done write(std::string_view entry);

 private:
  std::unique_ptr<platform::OutputFile> file_;
  platform::LineStyle style_;
  bool lastLineOpen_;
};

// A file of the area that the list does not name yet.
struct NewFile {
  Text path;             // area directory + "\" + the upper-cased name
  std::string hostPath;  // the file as the host spells it on disk, for the archivers
};

// The name column of entry and screen lines: padded to 12 columns, never cut.
std::string nameColumn(std::string_view name);

// Gathers the file's description (TIC record, else its archive's FILE_ID.DIZ, else DSC
// record, else the default), appends its entry to the list and returns the text to show
// after its name. A file whose archiver ran out of time gets no entry and counts as postponed.
Text writeEntry(const NewFile& file, Board& board, EntryList& list, DescriptionLines& lines);

}  // namespace kavren
