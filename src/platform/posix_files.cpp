// Writing, replacing and deleting files. The owner write bit stands for the read-only
// attribute and is checked here, since root may write any file.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "base/path.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace kavren::platform {

namespace {

// Opens, writes, replaces and deletes files through POSIX calls, starting from the host path that
// hostPath() gives and treating an empty one as failure. Opening, deleting and replacing first
// look at the mode bits through statusOf() and writable(), so a refusal does not depend on the
// user's rights. An OutputFile writes at explicit offsets: size_ is the logical end and already
// counts the bytes copy() still buffers, so these must go out before a direct write. finish() is
// where a failure of the buffered writes is reported.
constexpr unsigned char ctrlZ = 26;
constexpr std::size_t appendScan = 128;

// The status of what stands at the path, a link counting as what it points to; nothing when
// nothing stands there.
std::optional<struct stat> statusOf(const std::string& host) {
  struct stat status;
  // stat fails on a dangling link; lstat then describes the link itself, so it still counts as
  // present and can be deleted.
  if (stat(host.c_str(), &status) == 0 || lstat(host.c_str(), &status) == 0) return status;
  return std::nullopt;
}

bool writable(const struct stat& status) {
  return !S_ISDIR(status.st_mode) && !host::readOnly(status.st_mode);
}

bool removeFile(const std::string& host) {
  std::optional<struct stat> status = statusOf(host);
  return status && writable(*status) && unlink(host.c_str()) == 0;
}

// Makes a rename in this directory durable, as far as possible: failures are ignored because the
// rename has already taken effect.
void syncDirectoryOf(const std::string& host) {
  // "/a/list" gives "/a"; "/list" gives an empty text, opened as "/" below.
  std::string directory = host.substr(0, host.rfind('/'));
  int fd = open(directory.empty() ? "/" : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

namespace host {

// pwrite may take only part of the bytes, so the loop goes on with the rest at the advanced
// offset. A result of 0 counts as failure, or the loop might never end.
bool writeAllAt(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    ssize_t written = retryInterrupted(
        [&] { return pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

}  // namespace host

bool deleteFile(std::string_view path) {
  std::string host = hostPath(path);
  return !host.empty() && removeFile(host);
}

void deleteEverySpelling(std::string_view path) {
  path = host::cutName(path);
  std::size_t length = directoryLength(path);
  std::string_view name = path.substr(length);
  std::string directory = hostPath(path.substr(0, length));
  if (name.empty() || directory.empty()) return;
  // The names are gathered first and removed after the scan, so the directory does not change
  // under readdir.
  std::vector<std::string> spellings;
  if (DIR* stream = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(stream)) {
      if (equalIgnoringCase(entry->d_name, name)) spellings.emplace_back(entry->d_name);
    }
    closedir(stream);
  }
  for (const auto& spelling : spellings) removeFile(host::joinHost(directory, spelling));
}

OutputFile::OutputFile(int fd, std::uint64_t size, int lastByte)
    : fd_(fd), size_(size), lastByte_(lastByte) {}

std::unique_ptr<OutputFile> OutputFile::create(std::string_view path) {
  std::string host = hostPath(path);
  if (host.empty()) return nullptr;
  std::optional<struct stat> status = statusOf(host);
  if (status && !writable(*status)) return nullptr;
  int fd = host::retryInterrupted(
      [&] { return open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
  if (fd < 0) return nullptr;
  return std::unique_ptr<OutputFile>(new OutputFile(fd, 0, -1));
}

std::unique_ptr<OutputFile> OutputFile::append(std::string_view path) {
  std::string host = hostPath(path);
  if (host.empty()) return nullptr;
  std::optional<struct stat> status = statusOf(host);
  if (!status || !writable(*status)) return nullptr;
  // Opened for reading too, as the tail is examined below; without O_CREAT a file that vanished
  // since the check is not made anew.
  int fd = host::retryInterrupted([&] { return open(host.c_str(), O_RDWR | O_CLOEXEC); });
  struct stat opened;
  if (fd < 0 || fstat(fd, &opened) != 0) {
    if (fd >= 0) close(fd);
    return nullptr;
  }
  auto size = static_cast<std::uint64_t>(opened.st_size);
  unsigned char tail[appendScan];
  std::size_t scanned = size < appendScan ? static_cast<std::size_t>(size) : appendScan;
  ssize_t got = pread(fd, tail, scanned, static_cast<off_t>(size - scanned));
  for (ssize_t i = 0; i < got; ++i) {
    if (tail[i] != ctrlZ) continue;
    // The Ctrl-Z goes too. With 1000 bytes the scan starts at 872, so a Ctrl-Z at i = 100 cuts the
    // file to 972.
    size = size - scanned + static_cast<std::uint64_t>(i);
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
      close(fd);
      return nullptr;
    }
    break;
  }
  unsigned char last = 0;
  // Read after the cut, so the line-end check sees the byte that new text will follow.
  bool hasLast = size > 0 && pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1;
  return std::unique_ptr<OutputFile>(new OutputFile(fd, size, hasLast ? last : -1));
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  flushCopied();
  close(fd_);
}

bool OutputFile::write(std::string_view text) {
  host::checkInterrupt();
  // Buffered bytes belong just before size_, where this text starts. If flushing them fails,
  // copyFailed_ keeps that for finish(), and this write's own result is unaffected.
  flushCopied();
  if (text.empty()) return true;
  ssize_t written = host::retryInterrupted(
      [&] { return pwrite(fd_, text.data(), text.size(), static_cast<off_t>(size_)); });
  if (written != static_cast<ssize_t>(text.size())) {
    // A full disk or the file-size limit: the entry goes whole or not at all.
    if (ftruncate(fd_, static_cast<off_t>(size_)) != 0) copyFailed_ = true;
    return false;
  }
  size_ += text.size();
  lastByte_ = static_cast<unsigned char>(text.back());
  return true;
}

bool OutputFile::finish() {
  bool done = flushCopied();
  // The call stands before `&& done` so that sync and close run even after an earlier failure.
  done = fsync(fd_) == 0 && done;
  done = close(fd_) == 0 && done;
  // Tells the destructor that nothing is left to flush or close.
  fd_ = -1;
  return done;
}

bool replaceFile(std::string_view replacement, std::string_view target) {
  std::string from = hostPath(replacement);
  std::string to = hostPath(target);
  if (from.empty() || to.empty()) return false;
  if (std::optional<struct stat> status = statusOf(to)) {
    if (!writable(*status)) return false;
    // Run as root, the new list must not pass to root: the board could no longer write it.
    // Without root the owner is kavren's own and chown is refused: nothing to keep then.
    if (chown(from.c_str(), status->st_uid, status->st_gid) != 0 && errno != EPERM) return false;
    // Follows chown, which may clear the set-user-ID and set-group-ID bits.
    if (chmod(from.c_str(), status->st_mode & 07777) != 0) return false;
  }
  if (rename(from.c_str(), to.c_str()) != 0) return false;
  syncDirectoryOf(to);
  return true;
}

}  // namespace kavren::platform
