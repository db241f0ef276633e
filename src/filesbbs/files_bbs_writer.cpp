#include "filesbbs/files_bbs_writer.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string>
#include <utility>

#include "host/paths.h"
#include "host/runtime.h"
#include "host/stop.h"

namespace kavren {

namespace {

// An entry appended to a list cuts it at its Ctrl-Z when that is among the list's last bytes;
// a Ctrl-Z further in front goes behind the entries instead, with every byte after it.
constexpr std::uint64_t appendScan = 128;
constexpr std::size_t copyChunk = std::size_t{64} * 1024;
constexpr std::uint64_t wholeFile = std::numeric_limits<std::uint64_t>::max();

}  // namespace

Result<std::unique_ptr<FilesBbsWriter>, FileFailure> FilesBbsWriter::open(
    FilesBbsFile file, host::DirectoryListing& listing, Shortfalls& shortfalls) {
  // Gone before the area's files are entered, so that it gets no entry.
  if (file.tempLeftOver && host::deleteFile(*file.directory, file.tempName) && file.inArea) {
    listing.recordRemoved(file.tempName);
  }
  if (!file.exists) {
    auto created = host::OutputFile::create(*file.directory, file.name);
    if (!created) return file.failed(FileStep::create, created.failure());
    listing.recordCreated(file.name);
    return std::unique_ptr<FilesBbsWriter>(new FilesBbsWriter(
        std::move(file), host::InputFile(-1), std::move(*created), listing, shortfalls));
  }
  Result<host::InputFile> source = host::InputFile::open(*file.directory, file.name);
  if (!source) return file.failed(FileStep::open, source.failure());
  return std::unique_ptr<FilesBbsWriter>(
      new FilesBbsWriter(std::move(file), std::move(*source), nullptr, listing, shortfalls));
}

// A created list has no lines to read.
FilesBbsWriter::FilesBbsWriter(FilesBbsFile file, host::InputFile source,
                               std::unique_ptr<host::OutputFile> created,
                               host::DirectoryListing& listing, Shortfalls& shortfalls)
    : file_(std::move(file)),
      listing_(listing),
      shortfalls_(shortfalls),
      source_(std::move(source)),
      reading_(source_, created ? 0 : wholeFile),
      list_(std::move(created)),
      created_(list_ != nullptr) {}

FileDone FilesBbsWriter::keep() {
  reading_.finishLine();
  lastLineOpen_ = !reading_.lastLineEnded();
  if (!temp_) return std::monostate{};
  if (Done kept = keepLine(reading_.line()); !kept) return readFailed(kept.failure());
  return std::monostate{};
}

FileDone FilesBbsWriter::drop() {
  if (!temp_) {
    if (FileDone begun = beginRewrite(); !begun) return begun;
  }
  reading_.finishLine();
  if (Done copied = copyPending(); !copied) return readFailed(copied.failure());
  pendingFrom_ = pendingTo_ = reading_.line().end;
  return std::monostate{};
}

// The temporary list, made at the first line dropped, takes the lines before it: read again
// from the list, each kept as a line after it is.
FileDone FilesBbsWriter::beginRewrite() {
  if (!file_.tempNamed) return tempTooLong();
  if (Done made = createTemp(); !made) {
    return FileFailure{*file_.tempNamed, FileStep::create, made.failure()};
  }
  tempRecorded_ = file_.inArea;
  if (tempRecorded_) listing_.recordCreated(file_.tempName);
  LineReader earlier(source_, reading_.line().start);
  Done read = done();
  while (read && earlier.nextStart(0)) {
    earlier.finishLine();
    read = keepLine(earlier.line());
  }
  if (read) read = earlier.status();
  if (!read) return readFailed(read.failure());
  return std::monostate{};
}

// Creates the temporary list, which a stop by a signal then removes; EEXIST when uploads stand
// under every one of its names.
Done FilesBbsWriter::createTemp() {
  if (file_.tempName.empty()) return Failure{EEXIST};
  auto created = host::OutputFile::create(*file_.directory, file_.tempName);
  if (!created) return created.failure();
  temp_ = std::move(*created);
  tempRemoval_ = host::removeAtStop(file_.directory->hostPathOf(file_.tempName));
  return done();
}

// A kept line, for the temporary list: its bytes as the list holds them where its line end is
// the style's or where it has none (the last line, ended by the end of the file or a Ctrl-Z),
// else its text and the style's line end. The lines' bytes are copied a run at a time.
Done FilesBbsWriter::keepLine(const LinePlace& line) {
  if (line.styledEnd || line.end == line.textEnd) {
    pendingTo_ = line.end;
    return done();
  }
  pendingTo_ = line.textEnd;
  Done copied = copyPending();
  temp_->copy(lineEnd());
  pendingFrom_ = pendingTo_ = line.end;
  return copied;
}

Done FilesBbsWriter::copyPending() {
  Done copied = copyBytes(pendingFrom_, pendingTo_);
  pendingFrom_ = pendingTo_;
  return copied;
}

// The list's bytes from `from` up to `to` (or its end) as they stand, to the temporary list. A
// failure when they could not be read; the writes' show when the temporary list is synced.
Done FilesBbsWriter::copyBytes(std::uint64_t from, std::uint64_t to) {
  if (from < to && !piece_) piece_ = std::make_unique_for_overwrite<unsigned char[]>(copyChunk);
  while (from < to) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, copyChunk));
    Result<std::size_t> got = source_.readAt(piece_.get(), wanted, from);
    if (!got) return got.failure();
    if (*got == 0) break;
    temp_->copy(std::string_view(reinterpret_cast<const char*>(piece_.get()), *got));
    from += *got;
  }
  return done();
}

// The temporary list's path is longer than the build names whole: cut, it would name another
// file.
FileFailure FilesBbsWriter::tempTooLong() const {
  return {file_.named, FileStep::tooLong, {}, file_.directory->hostPathOf(file_.tempName)};
}

// The list could not be read: a rewrite begun ends.
FileFailure FilesBbsWriter::readFailed(Failure why) {
  return abandon(file_.failed(FileStep::read, why));
}

FileDone FilesBbsWriter::linesRead() {
  if (!reading_.status()) return readFailed(reading_.status().failure());
  if (list_) return std::monostate{};  // created: nothing was read
  std::optional<std::uint64_t> endMark = reading_.endMarkAt();
  if (temp_) {
    if (Done copied = copyPending(); !copied) return readFailed(copied.failure());
    const std::uint64_t keptBytes = temp_->size();
    if (FileDone replaced = replaceByTemp(endMark); !replaced) return replaced;
    if (endMark) endMark = keptBytes;
  }
  source_.close();
  endMark_ = endMark;
  return std::monostate{};
}

FileDone FilesBbsWriter::openForEntries() {
  if (list_) return std::monostate{};  // created
  auto opened = host::OutputFile::append(*file_.directory, file_.name);
  if (!opened) return file_.failed(FileStep::reopen, opened.failure());
  list_ = std::move(*opened);
  entriesInFront_ = endMark_ && list_->size() - *endMark_ > appendScan;
  // Opened only to see that it could be: the entries go into a rewrite of it.
  if (entriesInFront_) list_.reset();
  return std::monostate{};
}

Done FilesBbsWriter::write(std::string_view entry) {
  if (entriesInFront_) {
    if (!temp_) {
      if (Done begun = beginSplice(); !begun) return begun;
    }
  } else if (endMark_) {
    if (Done cut = list_->cutTo(*endMark_); !cut) return cut;
    endMark_.reset();
  }
  std::string bytes = lastLineOpen_ ? std::string(lineEnd()) : std::string();
  bytes += entry;
  Done written = (temp_ ? *temp_ : *list_).write(bytes);
  if (written) {
    ++entries_;
    lastLineOpen_ = false;
    if (!temp_) appended_ = true;
  }
  return written;
}

// The entries go in front of the Ctrl-Z: the temporary list takes the list as it stands up to
// it; the rest follows them when they end. Not told to the listing, whose walk is under way.
Done FilesBbsWriter::beginSplice() {
  if (!file_.tempNamed) return Failure{ENAMETOOLONG};
  Result<host::InputFile> list = host::InputFile::open(*file_.directory, file_.name);
  if (!list) return list.failure();
  if (Done made = createTemp(); !made) return made;
  source_ = std::move(*list);
  if (Done copied = copyBytes(0, *endMark_); !copied) {
    removeTemp();
    return copied;
  }
  return done();
}

FileDone FilesBbsWriter::finish() {
  if (temp_) return replaceByTemp(endMark_);
  if (created_ || appended_) {
    if (Done synced = list_->sync(); !synced) syncFailed(synced.failure());
  }
  if (created_) syncDirectory();
  return std::monostate{};
}

// Ends a rewrite: the list's bytes from `tailAt` on (its Ctrl-Z and all behind it) follow what
// the temporary list holds, which then, flushed to disk, replaces the list.
FileDone FilesBbsWriter::replaceByTemp(std::optional<std::uint64_t> tailAt) {
  if (tailAt) {
    if (Done copied = copyBytes(*tailAt, wholeFile); !copied) return readFailed(copied.failure());
  }
  Done ended = temp_->sync();
  if (ended) ended = temp_->close();
  if (!ended) return abandon({*file_.tempNamed, FileStep::write, ended.failure()});
  source_.close();  // Windows may refuse to replace a file that is open
  if (Done replaced = host::replaceFile(*file_.directory, file_.tempName, file_.name); !replaced) {
    return abandon(file_.failed(FileStep::replace, replaced.failure()));
  }
  tempGone();
  syncDirectory();
  return std::monostate{};
}

// The list's entry in its directory, renamed or created: through the descriptor that the area's
// lock holds, or for a list in another area, that area's.
void FilesBbsWriter::syncDirectory() {
  if (Done synced = host::syncDirectory(*file_.directory); !synced) syncFailed(synced.failure());
}

// The list's bytes may not last through a crash: the run goes on, and ends saying so.
void FilesBbsWriter::syncFailed(Failure why) {
  shortfalls_.add(host::cannotBeLine(host::hostPath(file_.named), "synced to disk", why.error));
}

// A failed rewrite leaves the list as it was: the temporary list goes.
FileFailure FilesBbsWriter::abandon(FileFailure failure) {
  removeTemp();
  return failure;
}

void FilesBbsWriter::removeTemp() {
  if (!temp_) return;
  temp_.reset();
  // The failure to report is the one that ended the rewrite; a temporary list left behind is
  // emptied by the next rewrite's create.
  static_cast<void>(host::deleteFile(*file_.directory, file_.tempName));
  tempGone();
}

// The temporary list is gone, renamed or removed.
void FilesBbsWriter::tempGone() {
  tempRemoval_ = {};
  temp_.reset();
  if (tempRecorded_) listing_.recordRemoved(file_.tempName);
  tempRecorded_ = false;
}

}  // namespace kavren
