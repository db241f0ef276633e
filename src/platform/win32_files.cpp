// Writing, replacing and deleting files on Windows. The read-only attribute is refused here
// for every operation that would change or remove the file.

#include <fcntl.h>
#include <io.h>

#include <limits>

#include "platform/host.h"
#include "platform/platform.h"
#include "platform/win32_host.h"

namespace kavren::platform {

namespace {

// The DOS end-of-file mark. OutputFile::append cuts the file at the first one it finds in the
// tail, so new text does not land behind it.
constexpr unsigned char ctrlZ = 26;
// Bytes at the end of a file that append searches for Ctrl-Z; one that lies further from the end
// stays in the file.
constexpr std::size_t appendScan = 128;
// 2,147,483,647, which fits the DWORD that ReadFile and WriteFile take and also a 32-bit long, so
// the count readSome returns cannot turn negative.
constexpr DWORD largestCall = std::numeric_limits<DWORD>::max() / 2;

// Splits a 64-bit offset into the two halves OVERLAPPED holds: 0x100000005 becomes Offset 5 and
// OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position = {};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

// Clamps a size to what one call may ask for. A larger request is cut short without an error, so a
// caller that needs all bytes must loop, as writeAllAt does.
DWORD callSize(std::size_t size) {
  return static_cast<DWORD>(size < largestCall ? size : largestCall);
}

// SetEndOfFile ends the file at the file pointer, so the pointer has to be moved first. It stays
// there afterwards, which does not disturb writeAllAt, as that gives its own offset.
bool cutAt(int descriptor, std::uint64_t size) {
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  HANDLE handle = win32::handleOf(descriptor);
  return SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) != 0 && SetEndOfFile(handle) != 0;
}

bool removeFile(const std::string& host) {
  return win32::writable(win32::attributesOf(host)) && DeleteFileA(host.c_str()) != 0;
}

}  // namespace

namespace win32 {

// An empty host path gets the same answer as a file that is not there, so callers need one test
// for both.
DWORD attributesOf(const std::string& hostPath) {
  return hostPath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(hostPath.c_str());
}

// Sharing everything lets others read, write, rename or delete the file while it is open here.
// Failure is INVALID_HANDLE_VALUE, which adopt turns into -1.
HANDLE openFile(const std::string& hostPath, DWORD access, DWORD disposition) {
  return CreateFileA(hostPath.c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Takes ownership of the handle: closing the descriptor closes it too, and when no descriptor can
// be made it is closed here. The caller must not close the handle itself.
int adopt(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) CloseHandle(handle);
  return descriptor;
}

// The handle is only borrowed; it still belongs to the descriptor.
HANDLE handleOf(int descriptor) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Reads from the file pointer and moves it on. At the end of a file this succeeds with `got` 0.
bool readNext(int descriptor, void* buffer, std::size_t size, DWORD& got) {
  return ReadFile(handleOf(descriptor), buffer, callSize(size), &got, nullptr) != 0;
}

bool readAt(int descriptor, void* buffer, std::size_t size, std::uint64_t offset, DWORD& got) {
  OVERLAPPED position = at(offset);
  return ReadFile(handleOf(descriptor), buffer, callSize(size), &got, &position) != 0;
}

}  // namespace win32

namespace host {

// On failure some of the bytes may already be in the file; OutputFile::write cuts them off again.
bool writeAllAt(int descriptor, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    OVERLAPPED position = at(offset);
    DWORD written = 0;
    if (WriteFile(win32::handleOf(descriptor), bytes.data(), callSize(bytes.size()), &written,
                  &position) == 0 ||
        written == 0) {
      // A call that succeeds but writes nothing counts as a failure, else the loop would never
      // end.
      return false;
    }
    bytes.remove_prefix(written);
    offset += written;
  }
  return true;
}

}  // namespace host

bool deleteFile(std::string_view path) {
  return removeFile(hostPath(path));
}

// Windows names differ in more than letter case, so the path has one spelling only.
void deleteEverySpelling(std::string_view path) {
  deleteFile(path);
}

OutputFile::OutputFile(int fd, std::uint64_t size, int lastByte)
    : fd_(fd), size_(size), lastByte_(lastByte) {}

std::unique_ptr<OutputFile> OutputFile::create(std::string_view path) {
  std::string host = hostPath(path);
  if (host.empty()) return nullptr;
  DWORD attributes = win32::attributesOf(host);
  // CREATE_ALWAYS empties an existing file, so the attributes are tested before opening. A missing
  // file passes, as it is about to be made.
  if (attributes != INVALID_FILE_ATTRIBUTES && !win32::writable(attributes)) return nullptr;
  int fd = win32::adopt(win32::openFile(host, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS));
  if (fd < 0) return nullptr;
  return std::unique_ptr<OutputFile>(new OutputFile(fd, 0, -1));
}

std::unique_ptr<OutputFile> OutputFile::append(std::string_view path) {
  std::string host = hostPath(path);
  if (!win32::writable(win32::attributesOf(host))) return nullptr;
  int fd = win32::adopt(win32::openFile(host, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
  LARGE_INTEGER opened;
  if (fd < 0 || GetFileSizeEx(win32::handleOf(fd), &opened) == 0) {
    if (fd >= 0) host::closeFile(fd);
    return nullptr;
  }
  auto size = static_cast<std::uint64_t>(opened.QuadPart);
  unsigned char tail[appendScan];
  std::size_t scanned = size < appendScan ? static_cast<std::size_t>(size) : appendScan;
  DWORD got = 0;
  // A failed read counts as an empty tail: nothing is cut and new text goes after the last byte.
  if (!win32::readAt(fd, tail, scanned, size - scanned, got)) got = 0;
  for (DWORD i = 0; i < got; ++i) {
    if (tail[i] != ctrlZ) continue;
    // With size 1000, 128 bytes scanned and the mark at i = 100, the new size is 1000 - 128 + 100
    // = 972; the mark and all after it go.
    size = size - scanned + i;
    if (!cutAt(fd, size)) {
      host::closeFile(fd);
      return nullptr;
    }
    break;
  }
  unsigned char last = 0;
  // Read after the cut, so this is the byte new text will follow. An empty file or a failed read
  // gives -1, as in create.
  bool hasLast = size > 0 && win32::readAt(fd, &last, 1, size - 1, got) && got == 1;
  return std::unique_ptr<OutputFile>(new OutputFile(fd, size, hasLast ? last : -1));
}

OutputFile::~OutputFile() {
  // After finish the descriptor is -1 and nothing is left to do. Failures here go unreported, so a
  // caller that must know calls finish.
  if (fd_ < 0) return;
  flushCopied();
  host::closeFile(fd_);
}

bool OutputFile::write(std::string_view text) {
  host::checkInterrupt();
  flushCopied();
  // text.back() below needs at least one byte.
  if (text.empty()) return true;
  if (!host::writeAllAt(fd_, text, size_)) {
    // A full disk: the entry goes whole or not at all.
    if (!cutAt(fd_, size_)) copyFailed_ = true;
    return false;
  }
  // Size and last byte move only once the whole text is written, so after a failure the next write
  // starts at the same offset.
  size_ += text.size();
  lastByte_ = static_cast<unsigned char>(text.back());
  return true;
}

bool OutputFile::finish() {
  bool done = flushCopied();
  // `done` stands last in each condition so that the flush and the close run even after an earlier
  // step failed.
  done = FlushFileBuffers(win32::handleOf(fd_)) != 0 && done;
  done = _close(fd_) == 0 && done;
  fd_ = -1;
  return done;
}

// One rename over the target, written through: the list is the old one or the new one, never
// none. The new list takes the old one's attributes; a read-only target is refused.
bool replaceFile(std::string_view replacement, std::string_view target) {
  std::string from = hostPath(replacement);
  std::string to = hostPath(target);
  if (from.empty() || to.empty()) return false;
  if (DWORD attributes = win32::attributesOf(to); attributes != INVALID_FILE_ATTRIBUTES) {
    if (!win32::writable(attributes)) return false;
    constexpr DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                               FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    // FILE_ATTRIBUTE_NORMAL is valid only alone, so it stands in just when no settable attribute
    // is left.
    const DWORD kept = (attributes & settable) != 0 ? attributes & settable : FILE_ATTRIBUTE_NORMAL;
    if (SetFileAttributesA(from.c_str(), kept) == 0) return false;
  }
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails rather than becoming a copy.
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace kavren::platform
