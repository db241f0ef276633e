/* The least an in-process archive reader can do, as the floor of the W5 workload: for every
 * zip file of the area, open it with libarchive (zip support only), find the member
 * FILE_ID.DIZ and read its bytes into one reused buffer; its non-empty lines (each ended by a
 * CR, a LF after it skipped) make the file's entry in one output buffer: the name in 12
 * columns, the counter and the first line, then 36 blanks and each further line. The
 * entries are appended to FILES.BBS in one write and the list is fsync'ed.
 *
 *     read_archives <area directory>
 */
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

struct buffer {
  char* bytes;
  size_t used, room;
};

static void fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "read_archives: cannot %s\n", what);
  exit(1);
}

static void put(struct buffer* out, const char* bytes, size_t size) {
  if (out->used + size > out->room) {
    while (out->used + size > out->room) out->room = out->room ? 2 * out->room : 1 << 20;
    out->bytes = realloc(out->bytes, out->room);
    if (!out->bytes) fail("allocate", "memory");
  }
  memcpy(out->bytes + out->used, bytes, size);
  out->used += size;
}

/* FILE_ID.DIZ's bytes, up to the buffer's size; 0 when the archive has no such member. */
static size_t read_diz(int directory, const char* name, char* diz, size_t room) {
  int fd = openat(directory, name, O_RDONLY);
  if (fd < 0) fail("open the archive", name);
  struct archive* archive = archive_read_new();
  archive_read_support_format_zip(archive);
  if (archive_read_open_fd(archive, fd, 1 << 16) != ARCHIVE_OK) fail("read the archive", name);
  size_t size = 0;
  struct archive_entry* entry;
  while (archive_read_next_header(archive, &entry) == ARCHIVE_OK) {
    if (strcasecmp(archive_entry_pathname(entry), "FILE_ID.DIZ") != 0) continue;
    la_ssize_t got;
    while (size < room && (got = archive_read_data(archive, diz + size, room - size)) > 0) {
      size += (size_t)got;
    }
    break;
  }
  archive_read_free(archive);
  close(fd);
  return size;
}

static void append_entry(struct buffer* out, const char* name, const char* diz, size_t size) {
  const char* end_mark = memchr(diz, 26, size);
  if (end_mark) size = (size_t)(end_mark - diz);
  char first[32];
  int written = snprintf(first, sizeof first, "%-12.12s [00] ", name);
  static const char indent[] = "                                    ";
  int first_line = 1;
  for (size_t at = 0; at < size;) {
    const char* cr = memchr(diz + at, '\r', size - at);
    size_t stop = cr ? (size_t)(cr - diz) : size;
    if (stop > at) {
      if (first_line) {
        put(out, first, (size_t)written);
      } else {
        put(out, indent, sizeof indent - 1);
      }
      first_line = 0;
      put(out, diz + at, stop - at);
      put(out, "\r\n", 2);
    }
    at = stop + 1;
    if (at < size && diz[at] == '\n') at++;
  }
}

static int is_zip(const char* name) {
  size_t length = strlen(name);
  return length > 4 && strcasecmp(name + length - 4, ".zip") == 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: read_archives <area directory>\n");
    return 2;
  }
  DIR* area = opendir(argv[1]);
  if (!area) fail("list the area", argv[1]);
  static char diz[1 << 16];
  struct buffer entries = {0};
  struct dirent* file;
  while ((file = readdir(area))) {
    if (!is_zip(file->d_name)) continue;
    size_t size = read_diz(dirfd(area), file->d_name, diz, sizeof diz);
    append_entry(&entries, file->d_name, diz, size);
  }
  int list = openat(dirfd(area), "FILES.BBS", O_WRONLY | O_APPEND);
  if (list < 0) fail("open the list", argv[1]);
  for (size_t done = 0; done < entries.used;) {
    ssize_t written = write(list, entries.bytes + done, entries.used - done);
    if (written < 0) fail("append to the list", argv[1]);
    done += (size_t)written;
  }
  if (fsync(list) != 0 || close(list) != 0) fail("flush the list", argv[1]);
  closedir(area);
  return 0;
}
