// Reading a member of an archive with libarchive, over a descriptor opened here.

#include "host/archive_reading.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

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

std::optional<std::string> readBytes(archive* reader, std::size_t maxBytes) {
  std::string bytes(maxBytes, '\0');
  std::size_t size = 0;
  while (size < maxBytes) {
    la_ssize_t got = archive_read_data(reader, bytes.data() + size, maxBytes - size);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  bytes.resize(size);
  return bytes;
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

std::optional<std::string> readMember(archive* reader, std::string_view upperName,
                                      std::size_t maxBytes) {
  archive_entry* entry = nullptr;
  for (std::size_t seen = 0; seen < archiveEntryLimit; ++seen) {
    // A warning leaves the entry readable (a name in a charset the locale lacks, an attribute
    // not understood); whether the member is sound shows in the checks and in reading it.
    int status = archive_read_next_header(reader, &entry);
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return std::nullopt;
    if (!isRootMember(archive_entry_pathname(entry), upperName) || !isPlainFile(entry)) continue;
    if (archive_entry_is_encrypted(entry)) return std::nullopt;
    return readBytes(reader, maxBytes);
  }
  return std::nullopt;
}

}  // namespace

bool archiveReaderBuilt() {
  return true;
}

std::optional<std::string> readRootMember(const std::string& hostPath, std::string_view upperName,
                                          std::size_t maxBytes) {
  const int fd = openRegularFile(hostPath);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> member;
  ArchiveReader reader(archive_read_new(), archive_read_free);
  if (reader) {
    for (auto* enable : formats) enable(reader.get());
    for (auto* enable : inProcessFilters()) enable(reader.get());
    if (archive_read_open_fd(reader.get(), fd, blockSize) == ARCHIVE_OK)
      member = readMember(reader.get(), upperName, maxBytes);
  }
  reader.reset();
  close(fd);
  return member;
}

}  // namespace kavren::host
