// Writing, replacing and deleting files on Windows. The read-only attribute is refused here
// for every operation that would change or remove the file.

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <limits>
#include <optional>

#include "host/files.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

namespace {

// ReadFile and WriteFile count in 32 bits, while a size_t may be wider: a plain cast of 4 GiB
// would ask for 0 bytes. Requests are cut to 2147483647 bytes instead, and the returned count
// tells the caller how far the call got.
constexpr DWORD largestCall = std::numeric_limits<DWORD>::max() / 2;

// The offset goes in as two 32-bit halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED position = {};
  position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  position.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return position;
}

DWORD callSize(std::size_t size) {
  return static_cast<DWORD>(size < largestCall ? size : largestCall);
}

// Whether what stands at the host path may be written, emptied, replaced or deleted.
Done writable(DWORD attributes) {
  // The invalid value has every bit set, so it must be tested first: the directory test would take
  // it for a directory.
  if (attributes == INVALID_FILE_ATTRIBUTES) return Failure{ENOENT};
  if (win32::isDirectory(attributes)) return Failure{EISDIR};
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return Failure{EACCES};
  return done();
}

// The system call is made as the argument, so nothing runs between it and lastFailure().
Done systemCall(BOOL succeeded) {
  if (succeeded == 0) return win32::lastFailure();
  return done();
}

Done removeFile(const std::string& host) {
  // A preview leaves here with success once the checks have passed, so it meets the same refusals
  // as a real run but deletes nothing.
  if (Done allowed = writable(win32::attributesOf(host)); !allowed || native::previewing()) {
    return allowed;
  }
  return systemCall(DeleteFileA(host.c_str()));
}

}  // namespace

namespace win32 {

// Several system errors share one number: a file held by another program and one without
// permission both come out as EACCES. A code not listed becomes EIO.
int errorNumber(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_BAD_EXE_FORMAT:
      return ENOEXEC;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

// An empty path, which hostPath() gives for a drive that does not exist, counts as nothing there.
// So does a failed query, whatever its cause.
DWORD attributesOf(const std::string& hostPath) {
  return hostPath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(hostPath.c_str());
}

// Sharing all three kinds of access lets others read, write, rename or delete the file while it is
// open here. Failure is INVALID_HANDLE_VALUE, not null.
HANDLE openFile(const std::string& hostPath, DWORD access, DWORD disposition) {
  return CreateFileA(hostPath.c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Takes over the handle: on success the descriptor owns it and closing the descriptor closes both;
// on failure it is closed here. An invalid handle is accepted, so an openFile() call can be passed
// straight in.
Result<int> adopt(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return lastFailure();
  int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) {
    // Saved first, since CloseHandle may lead to a change of errno.
    const int error = errno;
    CloseHandle(handle);
    return Failure{error};
  }
  return descriptor;
}

// The handle is only borrowed: the descriptor still owns it, so it must not be closed by itself.
HANDLE handleOf(int descriptor) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Reads on from the file's current position, unlike readAt(). At the end of a file it succeeds
// with `got` 0.
bool readNext(int descriptor, void* buffer, std::size_t size, DWORD& got) {
  return ReadFile(handleOf(descriptor), buffer, callSize(size), &got, nullptr) != 0;
}

}  // namespace win32

namespace native {

// DeleteFile removes a link itself, and CREATE_NEW creates nothing where anything stands.
Result<int> createFile(const std::string& hostPath) {
  const DWORD attributes = win32::attributesOf(hostPath);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    // A read-only file or a directory is refused before anything is deleted.
    if (Done allowed = writable(attributes); !allowed) return allowed.failure();
    if (Done removed = systemCall(DeleteFileA(hostPath.c_str())); !removed) {
      return removed.failure();
    }
  }
  return win32::adopt(win32::openFile(hostPath, GENERIC_READ | GENERIC_WRITE, CREATE_NEW));
}

// An existing file opened for writing, nothing emptied; for a new one, that its directory is
// there.
Done mayCreate(const std::string& host) {
  const DWORD attributes = win32::attributesOf(host);
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (Done allowed = writable(attributes); !allowed) return allowed;
    // Opening asks the system about what the attributes do not show, such as access rights and
    // another program's hold on the file.
    HANDLE handle = win32::openFile(host, GENERIC_WRITE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return win32::lastFailure();
    return systemCall(CloseHandle(handle));
  }
  const std::size_t separator = host.find_last_of("\\/");
  // "C:\area\list" gives "C:\area"; a path without a separator gives an empty directory, which
  // ends as ENOENT below.
  const std::string directory = host.substr(0, separator == std::string::npos ? 0 : separator);
  const DWORD directoryAttributes = win32::attributesOf(directory);
  if (directoryAttributes == INVALID_FILE_ATTRIBUTES) return Failure{ENOENT};
  if (!win32::isDirectory(directoryAttributes)) return Failure{ENOTDIR};
  return done();
}

Result<int> openExisting(const std::string& hostPath) {
  const DWORD attributes = win32::attributesOf(hostPath);
  if (Done allowed = writable(attributes); !allowed) return allowed.failure();
  // CreateFile would follow the link and open its target for writing.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return Failure{ELOOP};
  return win32::adopt(win32::openFile(hostPath, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING));
}

Result<int> createInDirectory(const Directory& directory, std::string_view name) {
  return createFile(win32::pathIn(directory, name));
}

Result<int> openExistingInDirectory(const Directory& directory, std::string_view name) {
  return openExisting(win32::pathIn(directory, name));
}

Result<std::uint64_t> fileSize(int fd) {
  LARGE_INTEGER size;
  if (GetFileSizeEx(win32::handleOf(fd), &size) == 0) return win32::lastFailure();
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<FileIdentity> fileIdentity(int fd) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(win32::handleOf(fd), &information) == 0) return std::nullopt;
  // The index comes in two halves, the high one widened before the shift because a 32-bit value
  // cannot be shifted by 32. Hard links to one file give the same identity.
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// The count of hard links; 0 when the query fails.
std::uint64_t nameCount(int fd) {
  BY_HANDLE_FILE_INFORMATION information;
  if (GetFileInformationByHandle(win32::handleOf(fd), &information) == 0) return 0;
  return information.nNumberOfLinks;
}

Result<std::size_t> readAt(int fd, unsigned char* buffer, std::size_t size, std::uint64_t offset) {
  OVERLAPPED position = at(offset);
  DWORD got = 0;
  // With an explicit offset, a read at the end fails with ERROR_HANDLE_EOF instead of succeeding
  // with 0 bytes.
  if (ReadFile(win32::handleOf(fd), buffer, callSize(size), &got, &position) == 0) {
    // A read at the end reads nothing, as on POSIX.
    if (GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
    return win32::lastFailure();
  }
  return static_cast<std::size_t>(got);
}

Result<std::size_t> writeAt(int fd, std::string_view bytes, std::uint64_t offset) {
  OVERLAPPED position = at(offset);
  DWORD written = 0;
  // May write fewer bytes than given, by callSize(): the caller goes on from the returned count.
  if (WriteFile(win32::handleOf(fd), bytes.data(), callSize(bytes.size()), &written, &position) ==
      0) {
    return win32::lastFailure();
  }
  return static_cast<std::size_t>(written);
}

Done truncateFile(int fd, std::uint64_t size) {
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  HANDLE handle = win32::handleOf(fd);
  // SetEndOfFile cuts or extends the file at its current position, so the position is moved first
  // and stays there. readAt() and writeAt() carry their own offsets, but readNext() would go on
  // from it.
  if (SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) == 0) return win32::lastFailure();
  return systemCall(SetEndOfFile(handle));
}

Done syncFile(int fd) {
  // FlushFileBuffers needs a handle opened for writing, as createFile() and openExisting() give.
  return systemCall(FlushFileBuffers(win32::handleOf(fd)));
}

}  // namespace native

Done deleteFile(std::string_view path) {
  return removeFile(hostPath(path));
}

Done deleteFile(const Directory& directory, std::string_view name) {
  return removeFile(win32::pathIn(directory, name));
}

// One rename over the target, written through: the file is the old one or the new one, never
// none. The new file takes the old one's attributes; a read-only target is refused.
Done replaceFile(const Directory& directory, std::string_view replacement,
                 std::string_view target) {
  const std::string from = win32::pathIn(directory, replacement);
  const std::string to = win32::pathIn(directory, target);
  if (from.empty() || to.empty()) return Failure{ENOENT};
  const DWORD attributes = win32::attributesOf(to);
  // A missing target is no failure: the replacement is then simply renamed into place.
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (Done allowed = writable(attributes); !allowed) return allowed;
  }
  // Comes after the checks, so that a preview reports the same refusals.
  if (native::previewing()) {
    native::previewReplacement(directory, replacement, target);
    return done();
  }
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    constexpr DWORD settable = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
                               FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_TEMPORARY;
    // FILE_ATTRIBUTE_NORMAL is valid only alone, so it stands in when no settable bit is left. A
    // hidden, compressed target passes on hidden only.
    const DWORD kept = (attributes & settable) != 0 ? attributes & settable : FILE_ATTRIBUTE_NORMAL;
    // Set before the rename, so the target's name never shows a file without them; a failure here
    // leaves the target untouched.
    if (Done set = systemCall(SetFileAttributesA(from.c_str(), kept)); !set) return set;
  }
  return systemCall(
      MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

// The renames were written through: nothing waits.
Done syncDirectory(const Directory& /*directory*/) {
  return done();
}

}  // namespace kavren::host
