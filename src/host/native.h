#pragma once

// What every host gives (posix/ or win32/) and the host layer.s shared files build on.
// Fallible calls report the system's error number (the Windows host maps its own onto errno's).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "host/directory.h"
#include "host/directory_listing.h"
#include "host/process.h"
#include "host/reading.h"

namespace kavren::host::native {

// Ends the run when a signal asked it to stop: the removals registered with removeAtStop made,
// standard output written out, then status 255 without a word after Ctrl-C in a build that ends
// on it, else "Stopped by signal N" on both streams and status 128 + N.
void checkInterrupt();
// The end of a run that the signal asked to stop, as checkInterrupt describes it; `interrupt` is
// the number of Ctrl-C's signal. Returns only when called again during the stop.
void stopBySignal(int signal, int interrupt);
// Writes out what standard output holds.
void flushOutput();
// runCommand's host part: starts the interpreter at its host path with the argument text, as
// runCommand describes it, and waits for it.
Result<CommandRun> runInterpreter(std::string program, std::string_view argumentText,
                                  const CommandPlace& place);
// Sets standard output to go out line by line (to a terminal) or in large writes, and to be
// written out at exit.
void startOutput(bool toTerminal);
// Writes all of the bytes to standard output (1) or standard error (2), as far as it goes.
void writeAll(int stream, std::string_view bytes);

// Where the standard streams lead, for the writers of both.
struct StandardStreams {
  bool sameFile = false;       // standard error reaches the file, pipe or terminal of output
  bool outputJournal = false;  // standard output is the journal's stream (JOURNAL_STREAM)
  bool errorJournal = false;   // standard error is
};
StandardStreams standardStreams();

// The path as open, search and run see it: cut at a NUL byte and to the build's name limit.
std::string_view cutName(std::string_view path);

// A host directory joined with a name, with the host's separator; also for a root.
std::string joinHost(std::string_view directory, std::string_view name);

// The characters that the host's command interpreter reads as syntax inside a quoted argument.
std::string_view commandSyntax();

// Takes an entry of a directory as stored, whether it is a directory and whether a link; false
// when no search can show it.
using EntrySink = std::function<bool(std::string_view diskName, bool directory, bool throughLink)>;
// Hands `take` the visible entries of a host directory (no hidden ones, a link as what it leads
// to, nothing but files and directories), in the order the system gives them; whether the
// directory holds entries that no search shows (hidden ones aside). None for a directory it
// cannot read.
bool readDirectory(const std::string& hostDirectory, const EntrySink& take);
// The same for a directory held open, read through its descriptor where the host has one.
bool readDirectory(const Directory& directory, const EntrySink& take);

// A file opened for reading, by its descriptor; ENOENT when nothing (or a directory, which
// reads as nothing) stands at the path. A regular file only: ELOOP for a link, EINVAL for
// anything else that is no regular file.
Result<int> openForReading(std::string_view path, Opening opening = Opening::anyFile);
// The regular file under `name` in the directory (its name on disk), opened as
// Opening::regularFile opens a path.
Result<int> openInDirectory(const Directory& directory, std::string_view name);
// The number of bytes read into the buffer, 0 at the end.
Result<std::size_t> readSome(int fd, unsigned char* buffer, std::size_t size);
Done closeFile(int fd);

// Whether writes are only previewed (previewWrites()).
bool previewing();
// Whether createFile would succeed, without creating or emptying anything.
Done mayCreate(const std::string& hostPath);

// What a file is, whichever name or link reaches it: its device and inode (on Windows its
// volume and file index).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> fileIdentity(int fd);
// How many names (hard links) the file has; 0 when that cannot be told.
std::uint64_t nameCount(int fd);

// In a preview, what a file written to would hold: its first `kept` bytes as they stand, then
// `tail`, so that a later read of it sees what the run would have left there.
struct PreviewedBytes {
  std::uint64_t kept = 0;
  std::string tail;
};
// The bytes previewed for the file open as `fd`; none outside a preview or when it was not
// written to.
const PreviewedBytes* previewedBytes(int fd);
// In a preview, replaceFile's part: the bytes previewed for the replacement become the target's,
// unless another name of the target would keep its old bytes.
void previewReplacement(const Directory& directory, std::string_view replacement,
                        std::string_view target);

// The primitives under OutputFile. Both opens refuse a read-only file (EACCES) and a directory
// (EISDIR) and follow no link at the path. createFile removes what stands at the path (a file
// or a link, never a directory) and creates the file anew; openExisting fails on a missing
// one, opens without blocking and takes only a regular file (EINVAL).
Result<int> createFile(const std::string& hostPath);
Result<int> openExisting(const std::string& hostPath);
// The same for the file under `name` in the directory (its name on disk).
Result<int> createInDirectory(const Directory& directory, std::string_view name);
Result<int> openExistingInDirectory(const Directory& directory, std::string_view name);
Result<std::uint64_t> fileSize(int fd);
// One system call each: a read or write at the offset, of up to all of the bytes.
Result<std::size_t> readAt(int fd, unsigned char* buffer, std::size_t size, std::uint64_t offset);
Result<std::size_t> writeAt(int fd, std::string_view bytes, std::uint64_t offset);
Done truncateFile(int fd, std::uint64_t size);
Done syncFile(int fd);

}  // namespace kavren::host::native
