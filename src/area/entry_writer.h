#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "area/archive_extraction.h"
#include "area/board.h"
#include "base/result.h"
#include "base/text.h"
#include "host/files.h"
#include "host/reading.h"

namespace kavren {

// A list whose reading ends at a Ctrl-Z with bytes behind it that an append would not cut:
// its entries go in front of that Ctrl-Z, where the reading sees them, by a rewrite through the
// temporary list that the first entry makes; the Ctrl-Z and every byte behind it follow them.
struct Splice {
  Text list;
  Text temp;
  std::uint64_t at = 0;  // the offset of the Ctrl-Z
};

// An area's FILES.BBS opened for the new entries, written in the line-end style it was read with.
class EntryList {
 public:
  // `lastLineOpen`: the list ends in a line without its line end, which the first entry
  // supplies so that it does not run on in that line.
  EntryList(std::unique_ptr<host::OutputFile> file, host::LineStyle style,
            bool lastLineOpen);
  EntryList(Splice splice, host::LineStyle style, bool lastLineOpen);

  std::string_view lineEnd() const { return host::lineEnd(style_); }
  // Writes one whole entry in a single write; a failure when it did not reach the list.
  Done write(std::string_view entry);
  // Ends the entries: a spliced list replaces the old one now, its directory added to
  // `replaced`. A failure when that failed; the list then stays as it was.
  Done finish(host::ReplacedDirectories& replaced);

 private:
  Done startSplice();

  std::unique_ptr<host::OutputFile> file_;
  std::optional<Splice> splice_;
  host::LineStyle style_;
  bool lastLineOpen_;
};

// A file of the area that the list does not name yet.
struct NewFile {
  Text path;             // area directory + "\" + the upper-cased name
  std::string hostPath;  // the file as the host spells it on disk, for the archivers
  Text name;             // as the search returns it, for the entry: kavren's as on disk
};

// The name column of entry and screen lines: padded to 12 columns, never cut.
std::string nameColumn(std::string_view name);

// Gathers the file's description (TIC record, else its archive's FILE_ID.DIZ, else DSC
// record, else the default), appends its entry to the list and returns the text to show
// after its name. An entry that could not be written, and a file whose archiver ran out of time
// (it gets no entry, so that the next run tries again), are shortfalls of the run.
Text writeEntry(const NewFile& file, const Board& board, EntryList& list, DescriptionLines& lines);

}  // namespace kavren
