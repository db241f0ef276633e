// The start of the run, stops by signal, the writes of standard output, the environment and the
// program's own path.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

#include "base/failure.h"
#include "host/build.h"
#include "host/native.h"
#include "host/posix/posix_host.h"
#include "host/runtime.h"

extern char** environ;

namespace kavren::host {

namespace {

// The signal that asked the run to stop; 0 while none did.
volatile std::sig_atomic_t stopSignal = 0;
std::string ownPathAtStart;

extern "C" void onStop(int signal) {
  stopSignal = signal;
}

// A hangup that the run was started to ignore (nohup) stays ignored.
void installStopHandling() {
  struct sigaction action = {};
  action.sa_handler = onStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&action.sa_mask, signal);
  struct sigaction hangup = {};
  sigaction(SIGHUP, nullptr, &hangup);
  if (hangup.sa_handler != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void noMemory() {
  runtimeFailure(failureNoMemory);
}

// Taken as the run starts, so that a relative invocation is read from where it was made.
std::string findOwnPath(const char* argv0) {
  char directory[4096];
  const char* searchPath = std::getenv("PATH");
  std::string path =
      native::locateProgram(argv0 == nullptr ? "" : argv0, searchPath == nullptr ? "" : searchPath,
                            getcwd(directory, sizeof directory) == nullptr ? "/" : directory);
  if (path.empty()) {
    char link[4096];
    ssize_t length = readlink("/proc/self/exe", link, sizeof link);
    if (length > 0) path.assign(link, static_cast<std::size_t>(length));
  }
  return path;
}

std::optional<struct stat> statusOfStream(int stream) {
  struct stat status;
  if (fstat(stream, &status) != 0) return std::nullopt;
  return status;
}

bool sameFile(const std::optional<struct stat>& one, const std::optional<struct stat>& other) {
  return one && other && one->st_dev == other->st_dev && one->st_ino == other->st_ino;
}

// systemd names the stream that the journal reads from as "device:inode".
bool journalReads(const std::optional<struct stat>& stream) {
  const char* named = std::getenv("JOURNAL_STREAM");
  if (named == nullptr || !stream) return false;
  const std::string_view value(named);
  const char* end = value.data() + value.size();
  unsigned long long device = 0;
  unsigned long long inode = 0;
  const auto [colon, deviceRead] = std::from_chars(value.data(), end, device);
  if (deviceRead != std::errc{} || colon == end || *colon != ':') return false;
  const auto [last, inodeRead] = std::from_chars(colon + 1, end, inode);
  return inodeRead == std::errc{} && last == end && device == stream->st_dev &&
         inode == stream->st_ino;
}

}  // namespace

namespace native {

StandardStreams standardStreams() {
  const std::optional<struct stat> output = statusOfStream(1);
  const std::optional<struct stat> error = statusOfStream(2);
  return {sameFile(output, error), journalReads(output), journalReads(error)};
}

bool interruptPending() {
  return stopSignal != 0;
}

void checkInterrupt() {
  if (interruptPending()) stopBySignal(stopSignal, SIGINT);
}

void writeAll(int stream, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = retryInterrupted([&] { return ::write(stream, bytes.data(), bytes.size()); });
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string locateProgram(std::string_view argv0, std::string_view searchPath,
                          std::string_view workingDirectory) {
  auto absolute = [&](std::string_view path) {
    return path.starts_with('/') ? std::string(path) : joinHost(workingDirectory, path);
  };
  if (argv0.empty()) return {};
  if (argv0.find('/') != std::string_view::npos) return absolute(argv0);
  while (!searchPath.empty()) {
    std::size_t colon = searchPath.find(':');
    std::string_view entry = searchPath.substr(0, colon);
    std::string candidate = absolute(joinHost(entry.empty() ? "." : entry, argv0));
    struct stat status;
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    searchPath.remove_prefix(colon == std::string_view::npos ? searchPath.size() : colon + 1);
  }
  return {};
}

}  // namespace native

void start(const char* argv0) {
  ownPathAtStart = findOwnPath(argv0);
  native::readDriveMap();
  std::set_new_handler(noMemory);
  // A write beyond the file-size limit must fail like a full disk, not kill the run.
  signal(SIGXFSZ, SIG_IGN);
  // A closed standard output (a pipe into `head`) must not end the run part-way.
  signal(SIGPIPE, SIG_IGN);
  installStopHandling();
  native::startOutput(isatty(1) == 1);
}

Text environment(std::string_view name) {
  native::checkInterrupt();
  std::string wanted(name);
  if (const char* value = std::getenv(wanted.c_str())) return Text(value);
  if (!build::environmentIgnoresCase()) return {};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view variable(*entry);
    std::size_t equals = variable.find('=');
    if (equals != std::string_view::npos && equalIgnoringCase(variable.substr(0, equals), name)) {
      return Text(variable.substr(equals + 1));
    }
  }
  return {};
}

Text ownPath() {
  native::checkInterrupt();
  return Text(ownPathAtStart);
}

}  // namespace kavren::host
