#pragma once

// The host code that the platform files share among themselves: first what every host gives
// (posix_*.cpp or win32_*.cpp) and the shared files use, then the POSIX hosts' own.

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavren::platform::host {

// Ends the run with status 255 when Ctrl-C was pressed in a build that ends on it.
void checkInterrupt();
// Writes out what standard output holds.
void flushOutput();
// Sets standard output to go out line by line (to a terminal) or in large writes, and to be
// written out at exit.
void startOutput(bool toTerminal);
// Writes all of the bytes to standard output (1) or standard error (2), as far as it goes.
void writeAll(int stream, std::string_view bytes);

// The path as open, search and run see it: cut at a NUL byte and to the build's name limit.
std::string_view cutName(std::string_view path);

// A host directory joined with a name, with the host's separator; also for a root.
std::string joinHost(std::string_view directory, std::string_view name);

// A file opened for reading: its descriptor, or -1 and whether nothing (or a directory, which
// reads as nothing) stands at the path.
struct OpenedForReading {
  int fd = -1;
  bool missing = false;
};
OpenedForReading openForReading(std::string_view path);
// The bytes read into the buffer; 0 at the end, -1 after a failure.
long readSome(int fd, unsigned char* buffer, std::size_t size);
void closeFile(int fd);
// Writes all of the bytes at the offset; false when any of them could not be written.
bool writeAllAt(int fd, std::string_view bytes, std::uint64_t offset);

// ---- POSIX hosts only ----

// Reads the drive map from the environment and places the current drive and directory at the
// process's working directory.
void readDriveMap();

// Retries a system call that a signal interrupted.
template <class Call>
auto retryInterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

// The absolute host path of a kavren path as written, before letter case is looked for; nothing
// for an unmapped drive.
std::optional<std::string> writtenPath(std::string_view path);

// The absolute host path with every existing component spelled as it stands on disk.
std::string resolveCase(const std::string& absolutePath);
// Hands resolveCase the names a directory search just read (every entry, as stored), with the
// directory's status taken before the read, so that it need not read the directory again.
void keepDirectoryNames(const std::string& directory, const struct stat& status,
                        std::vector<std::string> names);
// Forgets every directory's names: a command kavren ran may have changed any of them.
void forgetDirectoryNames();
// Forgets the directory that search() keeps, for the same reason.
void forgetSearchedDirectory();
// Whether a reading of the directory may stand while its modification time stays: on a file
// system of coarse timestamps, one changed just now may change again without a new time.
bool settled(const struct stat& status);

// Owner write bit clear: the host's read-only attribute, to be refused also for root.
inline bool readOnly(unsigned mode) {
  return (mode & 0200) == 0;
}

// Own path: argv[0] made absolute when it holds a slash; else the first entry of the search
// path holding an executable of that name; empty when neither applies.
std::string locateProgram(std::string_view argv0, std::string_view searchPath,
                          std::string_view workingDirectory);

}  // namespace kavren::platform::host
