// What an output file does on every host, over the host's primitives: one write per entry cut
// back when it fails, copied bytes gathered for large writes, the flush to disk; in a preview,
// the checks without the writes, and what they would have left.

#include <cerrno>
#include <functional>
#include <map>
#include <memory>

#include "host/files.h"
#include "host/native.h"

namespace kavren::host {

namespace {

bool preview = false;
// In a preview, the bytes of each file written to: an existing one by its identity, so that
// every name and link of it reads them; one not there yet by its host path (a temporary list,
// until it replaces a list).
std::map<native::FileIdentity, native::PreviewedBytes> previewedFiles;
std::map<std::string, native::PreviewedBytes> previewedNew;

// The bytes as a write of `bytes` at `offset` leaves them; an empty one cuts the file there.
void previewWrite(native::PreviewedBytes& file, std::uint64_t offset, std::string_view bytes) {
  if (offset < file.kept) {
    file.kept = offset;
    file.tail.clear();
  }
  file.tail.resize(offset - file.kept);
  file.tail.append(bytes);
}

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

const PreviewedBytes* previewedBytes(int fd) {
  if (!preview || previewedFiles.empty() || fd < 0) return nullptr;
  const std::optional<FileIdentity> identity = fileIdentity(fd);
  if (!identity) return nullptr;
  const auto found = previewedFiles.find(*identity);
  return found == previewedFiles.end() ? nullptr : &found->second;
}

void previewReplacement(const Directory& directory, std::string_view replacement,
                        std::string_view target) {
  auto written = previewedNew.extract(joinHost(directory.hostPath(), replacement));
  if (written.empty()) return;
  Result<int> fd = openInDirectory(directory, target);
  if (!fd) return;
  // A file of one name is reached after the rename only through that name; one of more keeps
  // its old bytes for the others, and the name its new ones.
  const std::optional<FileIdentity> identity =
      nameCount(*fd) == 1 ? fileIdentity(*fd) : std::nullopt;
  static_cast<void>(closeFile(*fd));  // only read: a close loses nothing
  if (identity) {
    previewedFiles[*identity] = std::move(written.mapped());
  } else {
    previewedNew.insert_or_assign(joinHost(directory.hostPath(), target),
                                  std::move(written.mapped()));
  }
}

}  // namespace native

OutputFile::OutputFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

// A result is read only after its check, so none of its accessors throws here.
OutputFile::~OutputFile() {    // NOLINT(bugprone-exception-escape)
  static_cast<void>(close());  // a caller that wants to know has closed the file itself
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
    std::unique_ptr<OutputFile> file(new OutputFile(-1, 0));
    file->previewed_ = &(previewedNew[host] = {});
    return file;
  }
  Result<int> fd = create();
  if (!fd) return fd.failure();
  return std::unique_ptr<OutputFile>(new OutputFile(*fd, 0));
}

Result<std::unique_ptr<OutputFile>> OutputFile::append(const Directory& directory,
                                                       std::string_view name) {
  if (directory.hostPath().empty()) return Failure{ENOENT};
  Result<int> fd = native::openExistingInDirectory(directory, name);
  if (!fd) return fd.failure();
  std::unique_ptr<OutputFile> file(new OutputFile(*fd, 0));
  Result<std::uint64_t> size = native::fileSize(*fd);
  if (!size) return size.failure();
  file->size_ = *size;
  if (preview) file->previewExisting(native::joinHost(directory.hostPath(), name));
  return file;
}

// The file's previewed bytes: those its name took from a replacement, else the file's, begun as
// the bytes on disk where nothing was written to it yet.
void OutputFile::previewExisting(const std::string& host) {
  if (const auto replaced = previewedNew.find(host); replaced != previewedNew.end()) {
    previewed_ = &replaced->second;
    size_ = previewed_->tail.size();
    return;
  }
  const std::optional<native::FileIdentity> identity = native::fileIdentity(fd_);
  if (!identity) return;
  previewed_ =
      &previewedFiles.try_emplace(*identity, native::PreviewedBytes{size_, {}}).first->second;
  size_ = previewed_->kept + previewed_->tail.size();
}

Done OutputFile::write(std::string_view text) {
  native::checkInterrupt();
  static_cast<void>(flushCopied());  // its failure shows in sync() and close()
  if (text.empty()) return done();
  if (!preview) {
    if (Done written = writeAllAt(fd_, text, size_); !written) {
      // A full disk or the file-size limit: the entry goes whole or not at all.
      if (Done cut = native::truncateFile(fd_, size_); !cut && copied_) copied_ = cut;
      return written;
    }
  } else if (previewed_ != nullptr) {
    previewWrite(*previewed_, size_, text);
  }
  size_ += text.size();
  return done();
}

void OutputFile::copy(std::string_view text) {
  if (text.empty()) return;
  if (preview) {
    if (previewed_ != nullptr) previewWrite(*previewed_, size_, text);
    size_ += text.size();
    return;
  }
  size_ += text.size();
  // Kept across flushes: the buffer grows once, not by doubling through every list.
  if (copyBuffer_.capacity() < copyChunk) copyBuffer_.reserve(copyChunk);
  copyBuffer_.append(text);
  if (copyBuffer_.size() >= copyChunk) {
    static_cast<void>(flushCopied());  // its failure shows in sync() and close()
  }
}

Done OutputFile::cutTo(std::uint64_t size) {
  static_cast<void>(flushCopied());  // its failure shows in sync() and close()
  if (!preview) {
    if (Done cut = native::truncateFile(fd_, size); !cut) return cut;
  } else if (previewed_ != nullptr) {
    previewWrite(*previewed_, size, {});
  }
  size_ = size;
  return done();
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

Done OutputFile::sync() {
  if (fd_ < 0) return done();  // a preview's file, never opened
  Done flushed = flushCopied();
  Done synced = preview ? done() : native::syncFile(fd_);
  return firstFailure({flushed, synced});
}

Done OutputFile::close() {
  if (fd_ < 0) return done();
  Done flushed = flushCopied();
  Done closed = native::closeFile(fd_);
  fd_ = -1;
  return firstFailure({flushed, closed});
}

}  // namespace kavren::host
