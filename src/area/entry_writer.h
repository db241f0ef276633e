#pragma once

#include <string>
#include <string_view>

#include "area/archive_extraction.h"
#include "area/board.h"
#include "base/text.h"
#include "filesbbs/files_bbs_writer.h"

namespace kavren {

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
Text writeEntry(const NewFile& file, const Board& board, FilesBbsWriter& list,
                DescriptionLines& lines);

}  // namespace kavren
