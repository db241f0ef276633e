#pragma once

// Test support: an area's list found, opened and read as the area pass does it, with the lines
// that the test picks dropped, ready for the entries.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/file_failure.h"
#include "base/shortfalls.h"
#include "base/text.h"
#include "config/board_lists.h"
#include "filesbbs/files_bbs_file.h"
#include "filesbbs/files_bbs_writer.h"
#include "host/directory.h"
#include "host/directory_listing.h"

namespace kavren::testing {

class OpenedList {
 public:
  using Drops = std::function<bool(std::string_view start)>;

  // The list of the area at the host path `area` (which the area list need not name).
  OpenedList(const std::string& area, Shortfalls& shortfalls, const Drops& drops = {})
      : directory_(area), listing_(host::DirectoryListing::read(directory_)) {
    status_ = open(Text(area), shortfalls, drops);
  }

  // Done when the list is ready for the entries; else the failure that its handling ended with.
  const FileDone& status() const { return status_; }
  FilesBbsWriter& writer() { return *writer_; }
  host::DirectoryListing& listing() { return listing_; }

 private:
  FileDone open(const Text& area, Shortfalls& shortfalls, const Drops& drops) {
    Result<FilesBbsFile, FileFailure> found = findFilesBbs(areas_, directory_, area, listing_);
    if (!found) return found.failure();
    auto opened = FilesBbsWriter::open(std::move(*found), listing_, shortfalls);
    if (!opened) return opened.failure();
    writer_ = std::move(*opened);
    while (const auto start = writer_->reading().nextStart(Text::limit)) {
      FileDone decided = drops && drops(*start) ? writer_->drop() : writer_->keep();
      if (!decided) return decided;
    }
    if (FileDone read = writer_->linesRead(); !read) return read;
    return writer_->openForEntries();
  }

  AreaList areas_;
  host::Directory directory_;
  host::DirectoryListing listing_;
  std::unique_ptr<FilesBbsWriter> writer_;
  FileDone status_ = std::monostate{};
};

}  // namespace kavren::testing
