#pragma once

// Writing an area's FILES.BBS: the lines that its check keeps, and the new entries where the
// list's reading sees them. Where a line goes, or an entry must go in front of a Ctrl-Z, the
// list is rewritten through the temporary list beside it, which then replaces it in one rename;
// every failure before the rename leaves the list as it was. What was written is on disk before
// the area is done, so that no entry is lost once the announcement that described it goes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "base/file_failure.h"
#include "base/result.h"
#include "base/shortfalls.h"
#include "filesbbs/files_bbs_file.h"
#include "filesbbs/line_reader.h"
#include "host/directory_listing.h"
#include "host/files.h"
#include "host/reading.h"
#include "host/stop.h"

namespace kavren {

class FilesBbsWriter {
 public:
  // Opens the list found in the area whose listing this is: a missing one is created empty (in
  // CR LF style), an existing one is held open for reading. The failure when neither can be
  // done. A sync to disk that fails later is noted in `shortfalls`.
  static Result<std::unique_ptr<FilesBbsWriter>, FileFailure> open(FilesBbsFile file,
                                                                   host::DirectoryListing& listing,
                                                                   Shortfalls& shortfalls);

  FilesBbsWriter(const FilesBbsWriter&) = delete;
  FilesBbsWriter& operator=(const FilesBbsWriter&) = delete;

  // The list's lines, read by nextStart() and each decided on, before the next is read, by
  // keep() or drop(). A created list has none. A failure ends the rewrite begun, whose
  // temporary list goes.
  LineReader& reading() { return reading_; }
  FileDone keep();
  // The first line that goes begins the rewrite: the temporary list is made and takes the lines
  // before it. An untouched list is not rewritten, so that it keeps its time stamp and links.
  FileDone drop();
  // Once the lines have ended: a rewrite begun replaces the list, each kept line whole with its
  // line end as the list's style writes it, and the Ctrl-Z that ended the reading with every
  // byte after it following them.
  FileDone linesRead();
  // Before the first entry: the list is opened for them, the failure when it cannot be. A list
  // that takes no entry is never opened for writing, so a read-only one needing no change is
  // left as it is.
  FileDone openForEntries();
  // Ends the reading on a failure found outside the writer: a rewrite begun is undone.
  FileFailure abandon(FileFailure failure);

  // The temporary list's name on disk, whether or not it was made.
  std::string_view tempName() const { return file_.tempName; }
  // The line end of the list's style, for the entries.
  std::string_view lineEnd() const { return kavren::lineEnd(reading_.style()); }
  // Writes one whole entry in a single write, in front of the Ctrl-Z that ended the reading
  // where an append would leave bytes behind it, else at the list's end (the Ctrl-Z cut off
  // first). A list whose last line lacks its line end gets one first. A failure when the entry
  // did not reach the list.
  Done write(std::string_view entry);
  // The entries written so far.
  std::size_t entries() const { return entries_; }
  // Ends the entries: a list that they went into in front of its Ctrl-Z is replaced now; one
  // that was created or appended to is synced to disk (a created one with its directory).
  FileDone finish();

 private:
  FilesBbsWriter(FilesBbsFile file, host::InputFile source,
                 std::unique_ptr<host::OutputFile> created, host::DirectoryListing& listing,
                 Shortfalls& shortfalls);
  FileDone beginRewrite();
  Done createTemp();
  FileFailure tempTooLong() const;
  Done keepLine(const LinePlace& line);
  Done copyPending();
  Done copyBytes(std::uint64_t from, std::uint64_t to);
  FileFailure readFailed(Failure why);
  Done beginSplice();
  FileDone replaceByTemp(std::optional<std::uint64_t> tailAt);
  void removeTemp();
  void tempGone();
  void syncDirectory();
  void syncFailed(Failure why);

  FilesBbsFile file_;
  host::DirectoryListing& listing_;
  Shortfalls& shortfalls_;
  host::InputFile source_;  // the list as it stands, for reading and copying
  LineReader reading_;
  std::unique_ptr<host::OutputFile> temp_;  // while a rewrite is under way
  host::RemovalAtStop tempRemoval_;         // a stop meanwhile deletes the temporary list
  bool tempRecorded_ = false;               // the listing was told of the temporary list
  // The kept lines' bytes of the list not copied to the temporary list yet.
  std::uint64_t pendingFrom_ = 0;
  std::uint64_t pendingTo_ = 0;
  std::unique_ptr<unsigned char[]> piece_;  // the bytes on their way
  std::unique_ptr<host::OutputFile> list_;  // the list open for the entries
  bool created_ = false;                    // the list was missing and is created
  bool appended_ = false;                   // an entry went to the list's end
  bool lastLineOpen_ = false;               // the list ends in a line without its line end
  // The Ctrl-Z in the list as it stands, while the first entry is still to deal with it: cut
  // off before it, or, where bytes behind it would be lost, written in front of it.
  std::optional<std::uint64_t> endMark_;
  bool entriesInFront_ = false;
  std::size_t entries_ = 0;
};

}  // namespace kavren
