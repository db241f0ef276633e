// Writing, replacing and deleting files. The owner write bit stands for the read-only
// attribute and is checked here, since root may write any file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "host/files.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/posix/posix_host.h"

namespace kavren::host {

namespace {

// The status of what stands at the path, a link counting as what it points to; nothing when
// nothing stands there.
std::optional<struct stat> statusOf(const native::AtPath& file) {
  struct stat status;
  if (fstatat(file.at, file.path.c_str(), &status, 0) == 0 ||
      fstatat(file.at, file.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    return status;
  }
  return std::nullopt;
}

// Whether the file may be written, emptied, replaced or deleted: neither a directory nor
// read-only.
Done writable(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return Failure{EISDIR};
  if (native::readOnly(status.st_mode)) return Failure{EACCES};
  return done();
}

Done systemCall(int result) {
  if (result != 0) return Failure{errno};
  return done();
}

Result<int> openFile(const native::AtPath& file, int flags) {
  const int fd = native::retryInterrupted(
      [&] { return openat(file.at, file.path.c_str(), flags | O_CLOEXEC, 0666); });
  if (fd < 0) return Failure{errno};
  return fd;
}

constexpr int createFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;

// Tried first without looking: mostly nothing stands at the name.
Result<int> createAt(const native::AtPath& file) {
  Result<int> created = openFile(file, createFlags);
  if (created || created.failure().error != EEXIST) return created;
  struct stat status;
  if (fstatat(file.at, file.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (Done allowed = writable(status); !allowed) return allowed.failure();
    if (Done removed = systemCall(unlinkat(file.at, file.path.c_str(), 0)); !removed) {
      return removed.failure();
    }
  }
  return openFile(file, createFlags);
}

Result<int> openExistingAt(const native::AtPath& file) {
  constexpr int flags = O_WRONLY | O_NOFOLLOW;
  Result<int> fd = openFile(file, flags | O_NONBLOCK);
  if (!fd) return fd.failure();
  struct stat status;
  Done allowed = systemCall(fstat(*fd, &status));
  if (allowed && !S_ISREG(status.st_mode)) allowed = Failure{EINVAL};
  if (allowed) allowed = writable(status);
  if (!allowed) {
    close(*fd);
    return allowed.failure();
  }
  fcntl(*fd, F_SETFL, flags);
  return fd;
}

// Replaces the target by the replacement.
Done replaceAt(const native::AtPath& replacement, const native::AtPath& target) {
  const std::optional<struct stat> status = statusOf(target);
  if (status) {
    if (Done allowed = writable(*status); !allowed) return allowed;
  }
  if (native::previewing()) return done();
  if (status) {
    const char* from = replacement.path.c_str();
    struct stat own;
    if (fstatat(replacement.at, from, &own, 0) != 0) return Failure{errno};
    // Run as root, the new list must not pass to root: the board could no longer write it.
    // Without root the owner is kavren's own and chown is refused: nothing to keep then.
    if ((own.st_uid != status->st_uid || own.st_gid != status->st_gid) &&
        fchownat(replacement.at, from, status->st_uid, status->st_gid, 0) != 0 && errno != EPERM) {
      return Failure{errno};
    }
    if ((own.st_mode & 07777) != (status->st_mode & 07777)) {
      if (Done kept = systemCall(fchmodat(replacement.at, from, status->st_mode & 07777, 0));
          !kept) {
        return kept;
      }
    }
  }
  return systemCall(
      renameat(replacement.at, replacement.path.c_str(), target.at, target.path.c_str()));
}

}  // namespace

namespace native {

Result<int> createFile(const std::string& hostPath) {
  return createAt(atPath(hostPath));
}

// Run as root, a file made in an area is the board's, as the area is: a list left to root
// would stop every later run as the board's user. Where the area's owner cannot be given (a
// root squashed on a network disk), the file stays as it was made.
Result<int> createInDirectory(const Directory& directory, std::string_view name) {
  Result<int> fd = createAt(inDirectory(directory, name));
  if (!fd || geteuid() != 0) return fd;
  struct stat area;
  const auto at = static_cast<int>(directory.handle());
  if ((at >= 0 ? fstat(at, &area) : stat(directory.hostPath().c_str(), &area)) == 0) {
    static_cast<void>(fchown(*fd, area.st_uid, area.st_gid));
  }
  return fd;
}

// As createAt would find it: what stands at the path (never opened, nor a link followed) must
// be removable, and the directory must let the file be made.
Done mayCreate(const std::string& hostPath) {
  const native::AtPath file = atPath(hostPath);
  struct stat standing;
  if (fstatat(file.at, file.path.c_str(), &standing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (Done allowed = writable(standing); !allowed) return allowed;
  }
  const std::size_t slash = hostPath.rfind('/');
  const std::string directory = slash == 0 ? "/" : hostPath.substr(0, slash);
  struct stat status;
  if (stat(directory.c_str(), &status) != 0) return Failure{errno};
  if (!S_ISDIR(status.st_mode)) return Failure{ENOTDIR};
  return systemCall(access(directory.c_str(), W_OK | X_OK));
}

Result<int> openExisting(const std::string& hostPath) {
  return openExistingAt(atPath(hostPath));
}

Result<int> openExistingInDirectory(const Directory& directory, std::string_view name) {
  return openExistingAt(inDirectory(directory, name));
}

Result<std::uint64_t> fileSize(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return Failure{errno};
  return static_cast<std::uint64_t>(status.st_size);
}

std::optional<FileIdentity> fileIdentity(int fd) {
  struct stat status;
  if (fstat(fd, &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::uint64_t nameCount(int fd) {
  struct stat status;
  return fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_nlink) : 0;
}

Result<std::size_t> readAt(int fd, unsigned char* buffer, std::size_t size, std::uint64_t offset) {
  const ssize_t got =
      retryInterrupted([&] { return pread(fd, buffer, size, static_cast<off_t>(offset)); });
  if (got < 0) return Failure{errno};
  return static_cast<std::size_t>(got);
}

Result<std::size_t> writeAt(int fd, std::string_view bytes, std::uint64_t offset) {
  const ssize_t written = retryInterrupted(
      [&] { return pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
  if (written < 0) return Failure{errno};
  return static_cast<std::size_t>(written);
}

Done truncateFile(int fd, std::uint64_t size) {
  return systemCall(ftruncate(fd, static_cast<off_t>(size)));
}

Done syncFile(int fd) {
  return systemCall(fsync(fd));
}

Done deleteFileAt(int directory, const std::string& name) {
  checkInterrupt();
  const std::optional<struct stat> status = statusOf(AtPath{directory, name});
  if (!status) return Failure{ENOENT};
  if (Done allowed = writable(*status); !allowed || previewing()) return allowed;
  return systemCall(unlinkat(directory, name.c_str(), 0));
}

}  // namespace native

Done deleteFile(std::string_view path) {
  std::string host = hostPath(path);
  if (host.empty()) return Failure{ENOENT};
  return native::deleteFileAt(AT_FDCWD, host);
}

Done deleteFile(const Directory& directory, std::string_view name) {
  if (directory.hostPath().empty()) return Failure{ENOENT};
  const native::AtPath file = native::inDirectory(directory, name);
  return native::deleteFileAt(file.at, file.path);
}

Done replaceFile(const Directory& directory, std::string_view replacement,
                 std::string_view target) {
  if (directory.hostPath().empty()) return Failure{ENOENT};
  Done replaced = replaceAt(native::inDirectory(directory, replacement),
                            native::inDirectory(directory, target));
  if (replaced && native::previewing()) native::previewReplacement(directory, replacement, target);
  return replaced;
}

Done syncDirectory(const Directory& directory) {
  if (native::previewing()) return done();
  if (directory.handle() >= 0) return systemCall(fsync(static_cast<int>(directory.handle())));
  const int fd = native::retryInterrupted(
      [&] { return open(directory.hostPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return Failure{errno};
  Done synced = systemCall(fsync(fd));
  close(fd);
  return synced;
}

}  // namespace kavren::host
