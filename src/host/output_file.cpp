// What an output file does on every host, over the host's primitives: the Ctrl-Z cut before an
// append, one write per entry cut back when it fails, the copied lines gathered for large
// writes, and the flush to disk at the end; in a preview, the checks without the writes.

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

#include "host/files.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/reading.h"

namespace kavren::host {

namespace {

bool preview = false;

constexpr std::size_t appendScan = 128;
constexpr std::size_t copyChunk = std::size_t{1024} * 1024;

Done writeAllAt(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    Result<std::size_t> written = native::writeAt(fd, bytes, offset);
    if (!written) return written.failure();
    if (*written == 0) return Failure{ENOSPC};
    bytes.remove_prefix(*written);
    offset += *written;
  }
  return done();
}

// The first failure of the steps, each of which was taken.
Done firstFailure(std::initializer_list<Done> steps) {
  for (const Done& step : steps) {
    if (!step) return step;
  }
  return done();
}

}  // namespace

void previewWrites() {
  preview = true;
}

namespace native {

bool previewing() {
  return preview;
}

}  // namespace native

OutputFile::OutputFile(int fd, std::uint64_t size, int lastByte)
    : fd_(fd), size_(size), lastByte_(lastByte) {}

// A result is read only after its check, so none of its accessors throws here.
OutputFile::~OutputFile() {  // NOLINT(bugprone-exception-escape)
  if (fd_ < 0) return;
  static_cast<void>(flushCopied());
  static_cast<void>(native::closeFile(fd_));
}

Result<std::unique_ptr<OutputFile>> OutputFile::create(std::string_view path) {
  const std::string host = hostPath(path);
  if (host.empty()) return Failure{ENOENT};
  return created(host, [&] { return native::createFile(host); });
}

Result<std::unique_ptr<OutputFile>> OutputFile::create(const Directory& directory,
                                                       std::string_view name) {
  if (directory.hostPath().empty()) return Failure{ENOENT};
  return created(native::joinHost(directory.hostPath(), name),
                 [&] { return native::createInDirectory(directory, name); });
}

Result<std::unique_ptr<OutputFile>> OutputFile::created(
    const std::string& host, const std::function<Result<int>()>& create) {
  if (preview) {
    if (Done creatable = native::mayCreate(host); !creatable) return creatable.failure();
    return std::unique_ptr<OutputFile>(new OutputFile(-1, 0, -1));
  }
  Result<int> fd = create();
  if (!fd) return fd.failure();
  return std::unique_ptr<OutputFile>(new OutputFile(*fd, 0, -1));
}

Result<std::unique_ptr<OutputFile>> OutputFile::append(std::string_view path) {
  const std::string host = hostPath(path);
  if (host.empty()) return Failure{ENOENT};
  return appended(native::openExisting(host));
}

Result<std::unique_ptr<OutputFile>> OutputFile::append(const Directory& directory,
                                                       std::string_view name) {
  if (directory.hostPath().empty()) return Failure{ENOENT};
  return appended(native::openExistingInDirectory(directory, name));
}

Result<std::unique_ptr<OutputFile>> OutputFile::appended(Result<int> fd) {
  if (!fd) return fd.failure();
  std::unique_ptr<OutputFile> file(new OutputFile(*fd, 0, -1));
  if (Done read = file->readEnd(); !read) return read.failure();
  return file;
}

Done OutputFile::readEnd() {
  Result<std::uint64_t> size = native::fileSize(fd_);
  if (!size) return size.failure();
  std::uint64_t end = *size;
  unsigned char tail[appendScan];
  const std::size_t scanned = static_cast<std::size_t>(std::min<std::uint64_t>(end, appendScan));
  Result<std::size_t> got = native::readAt(fd_, tail, scanned, end - scanned);
  const std::size_t scannedBytes = got ? *got : 0;
  const unsigned char* stop = std::find(tail, tail + scannedBytes, ctrlZ);
  cutAt_.reset();
  if (stop != tail + scannedBytes) {
    // Cut at the first write only: a list that gets no entry stays as it is.
    end = end - scanned + static_cast<std::uint64_t>(stop - tail);
    cutAt_ = end;
  }
  size_ = end;
  lastByte_ = -1;
  unsigned char last = 0;
  if (end > 0) {
    Result<std::size_t> lastRead = native::readAt(fd_, &last, 1, end - 1);
    if (lastRead && *lastRead == 1) lastByte_ = last;
  }
  return done();
}

Done OutputFile::write(std::string_view text) {
  native::checkInterrupt();
  static_cast<void>(flushCopied());  // its failure shows in finish()
  if (text.empty()) return done();
  if (!preview) {
    if (cutAt_) {
      if (Done cut = native::truncateFile(fd_, *cutAt_); !cut) return cut;
      cutAt_.reset();
    }
    if (Done written = writeAllAt(fd_, text, size_); !written) {
      // A full disk or the file-size limit: the entry goes whole or not at all.
      if (Done cut = native::truncateFile(fd_, size_); !cut && copied_) copied_ = cut;
      return written;
    }
  }
  size_ += text.size();
  lastByte_ = static_cast<unsigned char>(text.back());
  return done();
}

void OutputFile::copy(std::string_view text) {
  if (text.empty()) return;
  size_ += text.size();
  lastByte_ = static_cast<unsigned char>(text.back());
  if (preview) return;
  // Kept across flushes: the buffer grows once, not by doubling through every list.
  if (copyBuffer_.capacity() < copyChunk) copyBuffer_.reserve(copyChunk);
  copyBuffer_.append(text);
  if (copyBuffer_.size() >= copyChunk) static_cast<void>(flushCopied());
}

Done OutputFile::copyFrom(std::string_view path, std::uint64_t from, std::uint64_t to) {
  static_cast<void>(flushCopied());  // its failure shows in finish()
  Result<int> source = native::openForReading(path, Opening::regularFile);
  if (!source) return source.failure();
  const auto piece = std::make_unique_for_overwrite<unsigned char[]>(copyChunk);
  Done copied = done();
  while (from < to && copied) {
    native::checkInterrupt();
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, copyChunk));
    Result<std::size_t> got = native::readAt(*source, piece.get(), wanted, from);
    if (!got) copied = got.failure();
    if (!got || *got == 0) break;
    const std::string_view bytes(reinterpret_cast<const char*>(piece.get()), *got);
    // A preview reads what it would copy, so that it meets the same failures, and writes none.
    if (!preview) copied = writeAllAt(fd_, bytes, size_);
    if (!copied) break;
    size_ += *got;
    from += *got;
    lastByte_ = static_cast<unsigned char>(bytes.back());
  }
  static_cast<void>(native::closeFile(*source));  // read only: a close loses nothing
  return copied;
}

Done OutputFile::flushCopied() {
  if (!copyBuffer_.empty()) {
    native::checkInterrupt();
    Done written = writeAllAt(fd_, copyBuffer_, size_ - copyBuffer_.size());
    if (!written && copied_) copied_ = written;
    copyBuffer_.clear();
  }
  return copied_;
}

Done OutputFile::flush() {
  if (fd_ < 0) return done();  // a preview's file, never opened
  Done flushed = flushCopied();
  Done synced = preview ? done() : native::syncFile(fd_);
  return firstFailure({flushed, synced});
}

Done OutputFile::finish() {
  if (fd_ < 0) return done();
  Done flushed = flush();
  Done closed = native::closeFile(fd_);
  fd_ = -1;
  return firstFailure({flushed, closed});
}

Done OutputFile::replace(const Directory& directory, std::string_view ownName,
                         std::string_view target, ReplacedDirectories& replaced) {
  if (fd_ >= 0) native::closeBeforeRename(fd_);
  return replaceFile(directory, ownName, target, replaced);
}

}  // namespace kavren::host
