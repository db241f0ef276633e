// Reading a member of an archive with libarchive, over a descriptor opened here and handed to
// a reader process: there an archive's memory can be limited, and a read past its time given
// up, without the run's own memory or time at stake.

#include "host/archive_reading.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <new>
#include <vector>

#include "host/native.h"

namespace kavren::host {

namespace {

constexpr std::size_t blockSize = std::size_t{64} * 1024;

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;

// The archive formats that hold their members' bytes. Not "all": that also takes mtree, a text
// that names files and holds none of their bytes (an upload of such a text would give an empty
// description), and raw, which takes any file as one member.
constexpr int (*formats[])(archive*) = {
    archive_read_support_format_7zip,    archive_read_support_format_cab,
    archive_read_support_format_iso9660, archive_read_support_format_lha,
    archive_read_support_format_rar,     archive_read_support_format_rar5,
    archive_read_support_format_tar,     archive_read_support_format_zip,
};

constexpr int (*filters[])(archive*) = {
    archive_read_support_filter_bzip2, archive_read_support_filter_compress,
    archive_read_support_filter_gzip,  archive_read_support_filter_lz4,
    archive_read_support_filter_lzip,  archive_read_support_filter_lzma,
    archive_read_support_filter_xz,    archive_read_support_filter_zstd,
};

// The filters this libarchive runs in-process: one built without its library hands the stream
// to an external program, and says so with a warning when it is enabled.
const std::vector<int (*)(archive*)>& inProcessFilters() {
  static const std::vector<int (*)(archive*)> found = [] {
    std::vector<int (*)(archive*)> usable;
    for (auto* enable : filters) {
      ArchiveReader probe(archive_read_new(), archive_read_free);
      if (probe && enable(probe.get()) == ARCHIVE_OK) usable.push_back(enable);
    }
    return usable;
  }();
  return found;
}

bool equalIgnoringCase(std::string_view name, std::string_view upperName) {
  if (name.size() != upperName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upperName[i]) return false;
  }
  return true;
}

bool isRootMember(const char* pathname, std::string_view upperName) {
  if (pathname == nullptr) return false;
  std::string_view name(pathname);
  while (name.starts_with("./")) name.remove_prefix(2);
  return equalIgnoringCase(name, upperName);
}

bool isPlainFile(archive_entry* entry) {
  return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
         archive_entry_symlink(entry) == nullptr;
}

// How a reading ended: the child sends it as its first byte, the member's bytes following
// `found`; `time` is the run's own finding.
enum class Outcome : char {
  absent = 'a',
  found = 'f',
  time = 't',
  data = 'd',
  memory = 'm',
  damaged = 'x'
};

struct Reading {
  Outcome outcome = Outcome::absent;
  std::size_t size = 0;  // of the member, for `found`
};

// A read that failed for want of memory ran past the budget's limit; any other failure is a
// damaged archive.
Reading failed(archive* reader) {
  return {archive_errno(reader) == ENOMEM ? Outcome::memory : Outcome::damaged};
}

// Whether an archive that is one compressed stream has given more than the data budget; the
// other formats reach a member without decompressing the ones before it.
bool pastData(archive* reader, const ReadingBudget& budget) {
  if (archive_filter_count(reader) <= 1) return false;
  const la_int64_t decompressed = archive_filter_bytes(reader, 0);
  return decompressed > 0 && static_cast<std::uint64_t>(decompressed) > budget.dataBytes;
}

// Passes over an entry's bytes. In one compressed stream they are decompressed whether read or
// skipped: read here, a block at a time, they cannot pass the data budget unseen.
bool passOver(archive* reader, const ReadingBudget& budget) {
  if (archive_filter_count(reader) <= 1) return true;
  const void* block = nullptr;
  std::size_t size = 0;
  la_int64_t offset = 0;
  while (archive_read_data_block(reader, &block, &size, &offset) == ARCHIVE_OK) {
    if (pastData(reader, budget)) return false;
  }
  return true;  // a failed read shows again in the next header
}

Reading readBytes(archive* reader, char* member, std::size_t maxBytes) {
  std::size_t size = 0;
  while (size < maxBytes) {
    la_ssize_t got = archive_read_data(reader, member + size, maxBytes - size);
    if (got < 0) return failed(reader);
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  return {Outcome::found, size};
}

// Opened without waiting, so that a FIFO at the path cannot block, and only a regular file is
// kept.
int openRegularFile(const std::string& hostPath) {
  int fd;
  do {
    fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

Reading readMember(archive* reader, std::string_view upperName, char* member, std::size_t maxBytes,
                   const ReadingBudget& budget) {
  archive_entry* entry = nullptr;
  for (std::size_t seen = 0; seen < archiveEntryLimit; ++seen) {
    // A warning leaves the entry readable (a name in a charset the locale lacks, an attribute
    // not understood); whether the member is sound shows in the checks and in reading it.
    int status = archive_read_next_header(reader, &entry);
    if (status == ARCHIVE_EOF) return {};
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return failed(reader);
    if (pastData(reader, budget)) return {Outcome::data};
    if (!isRootMember(archive_entry_pathname(entry), upperName) || !isPlainFile(entry)) {
      if (!passOver(reader, budget)) return {Outcome::data};
      continue;
    }
    if (archive_entry_is_encrypted(entry)) return {};
    return readBytes(reader, member, maxBytes);
  }
  return {};
}

Reading readArchive(int fd, std::string_view upperName, char* member, std::size_t maxBytes,
                    const ReadingBudget& budget) {
  ArchiveReader reader(archive_read_new(), archive_read_free);
  if (!reader) return {Outcome::memory};
  for (auto* enable : formats) enable(reader.get());
  for (auto* enable : inProcessFilters()) enable(reader.get());
  if (archive_read_open_fd(reader.get(), fd, blockSize) != ARCHIVE_OK) return failed(reader.get());
  return readMember(reader.get(), upperName, member, maxBytes, budget);
}

// ---- The reader process --------------------------------------------------------------------
// One process reads the archives, one at a time, for as long as it stays sound. It is started
// through a child that ends at once, so that it is no child of the run: the run ends every child
// it has after each archiver it runs. It ends by itself: at an archive's time limit (an alarm,
// a second after the run has given up on it), after running out of memory, and when the run
// closes its end of the socket.

struct Request {
  std::uint64_t maxBytes;
  std::uint64_t dataBytes;
  std::uint32_t seconds;
  std::uint32_t nameSize;
  char name[256];
};

// A reply is its head and then the member's bytes, sent in one piece.
struct ReplyHead {
  Outcome outcome;
  std::uint64_t size;
};

// Every byte sent, without a SIGPIPE for an end that is closed.
bool sendAll(int socket, const void* bytes, std::size_t size) {
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t sent = send(socket, at, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    at += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

// Whether the socket turned readable before the deadline; none for no limit. Ctrl-C in the
// build that ends on it ends the wait.
bool readable(int socket, std::optional<std::chrono::steady_clock::time_point> deadline) {
  for (;;) {
    int wait = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      wait = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    }
    pollfd watched{socket, POLLIN, 0};
    const int ready = poll(&watched, 1, wait);
    if (ready >= 0 || errno != EINTR) return ready > 0;
    native::checkInterrupt();
  }
}

enum class Received { all, ended, late };

// Receives into bytes[received..room) until `wanted` bytes of them are there.
Received receive(int socket, char* bytes, std::size_t& received, std::size_t wanted,
                 std::size_t room,
                 std::optional<std::chrono::steady_clock::time_point> deadline = {}) {
  while (received < wanted) {
    if (!readable(socket, deadline)) return Received::late;
    const ssize_t got = recv(socket, bytes + received, room - received, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return Received::ended;
    received += static_cast<std::size_t>(got);
  }
  return Received::all;
}

// The archive's descriptor travels beside the request's first byte.
bool sendRequest(int socket, int fd, const Request& request) {
  char control[CMSG_SPACE(sizeof fd)] = {};
  iovec data{const_cast<Request*>(&request), sizeof request};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof fd);
  std::memcpy(CMSG_DATA(header), &fd, sizeof fd);
  ssize_t sent;
  do {
    sent = sendmsg(socket, &message, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  if (sent <= 0) return false;
  const auto rest = static_cast<std::size_t>(sent);
  return sendAll(socket, reinterpret_cast<const char*>(&request) + rest, sizeof request - rest);
}

// The next request and its archive's descriptor; -1 when the run has closed its end.
int receiveRequest(int socket, Request& request) {
  char control[CMSG_SPACE(sizeof(int))] = {};
  iovec data{&request, sizeof request};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got;
  do {
    got = recvmsg(socket, &message, 0);
  } while (got < 0 && errno == EINTR);
  const cmsghdr* header = CMSG_FIRSTHDR(&message);
  if (got <= 0 || header == nullptr || header->cmsg_type != SCM_RIGHTS) return -1;
  int fd;
  std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
  auto received = static_cast<std::size_t>(got);
  if (receive(socket, reinterpret_cast<char*>(&request), received, sizeof request,
              sizeof request) != Received::all ||
      request.nameSize > sizeof request.name) {
    close(fd);
    return -1;
  }
  return fd;
}

// The address space the process has mapped, where the host shows it (/proc); 0 elsewhere.
std::uint64_t mappedBytes() {
  std::uint64_t pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// What it has mapped as a copy of the run, and the budget's memory on top.
void limitMemory() {
  rlimit limit{};
  const std::uint64_t mapped = mappedBytes();
  if (mapped == 0 || getrlimit(RLIMIT_AS, &limit) != 0) return;
  limit.rlim_cur = std::min<rlim_t>(mapped + readerMemoryLimit, limit.rlim_max);
  setrlimit(RLIMIT_AS, &limit);
}

// The member is read into the reply after its head; the reply grows to the largest asked for
// and is kept, so that no archive's reading allocates or clears it again.
Reading readWithin(int fd, const Request& request, std::vector<char>& reply) {
  const std::string_view name(request.name, request.nameSize);
  const ReadingBudget budget{request.seconds, request.dataBytes};
  const auto maxBytes = static_cast<std::size_t>(request.maxBytes);
  try {
    if (reply.size() < sizeof(ReplyHead) + maxBytes) reply.resize(sizeof(ReplyHead) + maxBytes);
    return readArchive(fd, name, reply.data() + sizeof(ReplyHead), maxBytes, budget);
  } catch (const std::bad_alloc&) {
    return {Outcome::memory};
  }
}

// Closes every descriptor from `first` on: in one call where the C library has it, else one by
// one (macOS has no closefrom).
void closeFrom(int first) {
#if defined(__GLIBC__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  closefrom(first);
#else
  for (long fd = first, last = sysconf(_SC_OPEN_MAX); fd < last; ++fd) close(static_cast<int>(fd));
#endif
}

// The reader process. Of the run's descriptors it keeps the socket alone: an area's lock must
// not stay open in it, nor the run's output for whoever waits for its end.
[[noreturn]] void serve(int socket) {
  constexpr int kept = 3;
  if (socket != kept) dup2(socket, kept);
  closeFrom(kept + 1);
  const int nothing = open("/dev/null", O_RDWR);
  for (int standard = 0; standard < kept; ++standard) dup2(nothing, standard);
  close(nothing);
  // A failed allocation is the budget's end here, not the run's out-of-memory report.
  std::set_new_handler(nullptr);
  signal(SIGALRM, SIG_DFL);
  // The zone file named once: with TZ unset every member's time converted would stat it anew.
  setenv("TZ", ":/etc/localtime", 0);
  limitMemory();
#ifdef M_MMAP_THRESHOLD
  // The heap is kept as it grows: handed back at each archive's end and taken again for the
  // next, its pages would be faulted in afresh every time.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
  Request request{};
  std::vector<char> reply(sizeof(ReplyHead));
  for (int fd; (fd = receiveRequest(kept, request)) >= 0;) {
    alarm(request.seconds == 0 ? 0 : request.seconds + 1);
    const Reading reading = readWithin(fd, request, reply);
    alarm(0);
    close(fd);
    ReplyHead head{};  // its padding too: every byte sent is set
    head.outcome = reading.outcome;
    head.size = reading.size;
    std::memcpy(reply.data(), &head, sizeof head);
    if (!sendAll(kept, reply.data(), sizeof head + reading.size) ||
        reading.outcome == Outcome::memory) {
      break;
    }
  }
  _exit(0);
}

// The run's side: the socket of the reader that stands ready, if any.
class Reader {
 public:
  ~Reader() { dismiss(); }

  // Tries a reader that may have ended since its last archive, then a fresh one. The member's
  // bytes go to `member` when found.
  Outcome read(int fd, std::string_view upperName, std::size_t maxBytes,
               const ReadingBudget& budget, std::string& member) {
    Request request{maxBytes,
                    budget.dataBytes,
                    budget.seconds,
                    static_cast<std::uint32_t>(upperName.size()),
                    {}};
    if (upperName.size() > sizeof request.name) return Outcome::absent;
    std::memcpy(request.name, upperName.data(), upperName.size());
    if (socket_ < 0 || !sendRequest(socket_, fd, request)) {
      dismiss();
      if (!start() || !sendRequest(socket_, fd, request)) return Outcome::absent;
    }
    const Outcome outcome = reply(budget.seconds, maxBytes, member);
    if (outcome != Outcome::found && outcome != Outcome::absent && outcome != Outcome::data) {
      dismiss();
    }
    return outcome;
  }

 private:
  bool start() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t starter = fork();
    if (starter == 0) {
      if (fork() == 0) serve(ends[1]);
      _exit(0);
    }
    close(ends[1]);
    if (starter < 0) {
      close(ends[0]);
      return false;
    }
    while (waitpid(starter, nullptr, 0) < 0 && errno == EINTR) {
    }
    socket_ = ends[0];
    return true;
  }

  // The reader ends as it finds its socket closed, or at its alarm.
  void dismiss() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
  }

  // A reader that ends without a reply gives nothing: it crashed on the archive. The reply
  // mostly comes in one receive, as it was sent in one piece.
  Outcome reply(std::uint32_t seconds, std::size_t maxBytes, std::string& member) {
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (seconds != 0) deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    if (reply_.size() < sizeof(ReplyHead) + maxBytes) reply_.resize(sizeof(ReplyHead) + maxBytes);
    std::size_t received = 0;
    ReplyHead head{};
    Received got = receive(socket_, reply_.data(), received, sizeof head, reply_.size(), deadline);
    if (got == Received::all) {
      std::memcpy(&head, reply_.data(), sizeof head);
      if (head.size > maxBytes) return Outcome::absent;
      const std::size_t size = sizeof head + static_cast<std::size_t>(head.size);
      got = receive(socket_, reply_.data(), received, size, size, deadline);
    }
    if (got == Received::late) return Outcome::time;
    if (got == Received::ended) return Outcome::absent;
    member.assign(reply_.data() + sizeof head, static_cast<std::size_t>(head.size));
    return head.outcome;
  }

  int socket_ = -1;
  std::vector<char> reply_;  // kept for the next archive
};

}  // namespace

bool archiveReaderBuilt() {
  return true;
}

Result<std::optional<std::string>, Overrun> readRootMember(const std::string& hostPath,
                                                           std::string_view upperName,
                                                           std::size_t maxBytes,
                                                           const ReadingBudget& budget) {
  static Reader reader;
  const int fd = openRegularFile(hostPath);
  if (fd < 0) return std::optional<std::string>();
  std::string member;
  const Outcome outcome = reader.read(fd, upperName, maxBytes, budget, member);
  close(fd);
  switch (outcome) {
    case Outcome::found:
      return std::optional<std::string>(std::move(member));
    case Outcome::time:
      return Overrun::time;
    case Outcome::data:
      return Overrun::data;
    case Outcome::memory:
      return Overrun::memory;
    case Outcome::damaged:
      return Overrun::damaged;
    case Outcome::absent:
      break;
  }
  return std::optional<std::string>();
}

bool modifiedWithin(const std::string& hostPath, std::uint32_t seconds) {
  struct stat status;
  if (stat(hostPath.c_str(), &status) != 0) return false;
  const std::time_t now = std::time(nullptr);
  return now - status.st_mtime < static_cast<std::time_t>(seconds);
}

}  // namespace kavren::host
