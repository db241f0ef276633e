/* The W1/W2 floor plus the least a list check must add ("floor + lookups"): for every area
 * directory named by the area list, one descriptor for the directory; its names read with
 * getdents64 into a reused arena, upper-cased there and entered in a flat open-addressing
 * table; FILES.BBS read in large reads, each entry line's name (up to its first blank)
 * upper-cased and looked up. A list that loses no entry is left as it is. Otherwise the lines
 * of an entry whose file is missing are dropped with their continuation lines (those starting
 * with a blank), the lines before the first dropped one read back from the list when it is
 * found and the kept runs after it gathered in one output buffer; one write to a temporary
 * file, fsync, renameat over the list, the directory fsync'd. Lines end in CR LF, as the
 * boards' lists do.
 *
 *     check_lists <area list>
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

struct names {
  char* bytes; /* the upper-cased names, each followed by a NUL */
  size_t used, room;
  uint32_t* slots; /* offset + 1 into bytes; 0 for an empty slot */
  size_t mask;
};

struct buffer {
  char* bytes;
  size_t used, room;
};

static void fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "check_lists: cannot %s\n", what);
  exit(1);
}

static void* grown(void* bytes, size_t size) {
  void* larger = realloc(bytes, size);
  if (!larger) fail("allocate", "memory");
  return larger;
}

static void reserve(struct buffer* buffer, size_t more) {
  if (buffer->used + more <= buffer->room) return;
  while (buffer->used + more > buffer->room)
    buffer->room = buffer->room ? 2 * buffer->room : 1 << 20;
  buffer->bytes = grown(buffer->bytes, buffer->room);
}

static char upper(char c) {
  return c >= 'a' && c <= 'z' ? (char)(c - 32) : c;
}

static uint32_t hash(const char* name, size_t length) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < length; i++) h = (h ^ (unsigned char)name[i]) * 16777619u;
  return h;
}

/* The slot holding the upper-cased name, or the empty slot where it would go. */
static uint32_t* slot_of(struct names* names, const char* name, size_t length) {
  for (size_t at = hash(name, length) & names->mask;; at = (at + 1) & names->mask) {
    uint32_t* slot = &names->slots[at];
    if (*slot == 0) return slot;
    const char* held = names->bytes + *slot - 1;
    if (strncmp(held, name, length) == 0 && held[length] == '\0') return slot;
  }
}

static void read_names(struct names* names, int directory, const char* path) {
  static char entries[1 << 16];
  names->used = 0;
  long got;
  while ((got = syscall(SYS_getdents64, directory, entries, sizeof entries)) > 0) {
    for (long at = 0; at < got;) {
      const char* entry = entries + at;
      unsigned short length = *(const unsigned short*)(entry + 16);
      const char* name = entry + 19;
      size_t size = strlen(name) + 1;
      if (names->used + size > names->room) {
        names->room = names->room ? 2 * names->room : 1 << 20;
        names->bytes = grown(names->bytes, names->room);
      }
      for (size_t i = 0; i < size; i++) names->bytes[names->used + i] = upper(name[i]);
      names->used += size;
      at += length;
    }
  }
  if (got < 0) fail("list the area", path);
}

static void index_names(struct names* names) {
  size_t count = 0;
  for (size_t at = 0; at < names->used; at++) count += names->bytes[at] == '\0';
  size_t size = 16;
  while (size < 2 * count) size *= 2;
  if (size > names->mask + 1 || !names->slots) {
    free(names->slots);
    names->slots = grown(NULL, size * sizeof *names->slots);
    names->mask = size - 1;
  }
  memset(names->slots, 0, (names->mask + 1) * sizeof *names->slots);
  for (size_t at = 0; at < names->used;) {
    size_t length = strlen(names->bytes + at);
    *slot_of(names, names->bytes + at, length) = (uint32_t)at + 1;
    at += length + 1;
  }
}

static int listed_file_exists(struct names* names, const char* line, size_t length) {
  char name[256];
  size_t size = 0;
  while (size < length && size < sizeof name && line[size] != ' ' && line[size] != '\r' &&
         line[size] != '\n') {
    name[size] = upper(line[size]);
    size++;
  }
  return *slot_of(names, name, size) != 0;
}

/* One list's check: where the next piece lies in the list, whether the last entry seen was
 * dropped and, from the first dropped entry on, the kept lines. */
struct check {
  int list;
  size_t offset;
  int dropping, rewriting;
  struct buffer* kept;
};

static void keep(struct buffer* kept, const char* bytes, size_t size) {
  reserve(kept, size);
  memcpy(kept->bytes + kept->used, bytes, size);
  kept->used += size;
}

/* The first dropped entry begins the rewrite: the lines before it, all kept, read back. */
static void begin_rewrite(struct check* check, size_t length, const char* path) {
  reserve(check->kept, length);
  while (check->kept->used < length) {
    ssize_t got = pread(check->list, check->kept->bytes + check->kept->used,
                        length - check->kept->used, (off_t)check->kept->used);
    if (got <= 0) fail("read the list again", path);
    check->kept->used += (size_t)got;
  }
  check->rewriting = 1;
}

/* Checks the lines of the next piece (whole lines); from the first missing file's entry on,
 * keeps them but for the missing files' entries. */
static void check_lines(struct names* names, struct check* check, const char* bytes, size_t size,
                        const char* path) {
  size_t run = 0;
  for (size_t at = 0; at < size;) {
    const char* end = memchr(bytes + at, '\n', size - at);
    size_t next = end ? (size_t)(end - bytes) + 1 : size;
    if (bytes[at] != ' ' && bytes[at] != '\r') {
      int drop = !listed_file_exists(names, bytes + at, next - at);
      if (drop != check->dropping) {
        if (drop && check->rewriting) keep(check->kept, bytes + run, at - run);
        if (drop && !check->rewriting) begin_rewrite(check, check->offset + at, path);
        run = at;
        check->dropping = drop;
      }
    }
    at = next;
  }
  if (!check->dropping && check->rewriting) keep(check->kept, bytes + run, size - run);
  check->offset += size;
}

/* Reads the list in large pieces, each checked up to its last whole line. */
static void check_list(struct names* names, struct check* check, const char* path) {
  static char piece[1 << 20];
  size_t held = 0;
  ssize_t got;
  while ((got = read(check->list, piece + held, sizeof piece - held)) > 0) {
    held += (size_t)got;
    const char* last = memrchr(piece, '\n', held);
    size_t whole = last ? (size_t)(last - piece) + 1 : held == sizeof piece ? held : 0;
    check_lines(names, check, piece, whole, path);
    memmove(piece, piece + whole, held - whole);
    held -= whole;
  }
  if (got < 0) fail("read the list", path);
  check_lines(names, check, piece, held, path);
}

static void replace_list(int directory, const struct buffer* kept, const char* path) {
  int to = openat(directory, "FLOOR.TMP", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (to < 0) fail("create the temporary file", path);
  for (size_t done = 0; done < kept->used;) {
    ssize_t put = write(to, kept->bytes + done, kept->used - done);
    if (put < 0) fail("write the temporary file", path);
    done += (size_t)put;
  }
  if (fsync(to) != 0 || close(to) != 0) fail("flush the temporary file", path);
  if (renameat(directory, "FLOOR.TMP", directory, "FILES.BBS") != 0) fail("rename", path);
  if (fsync(directory) != 0) fail("flush the directory", path);
}

static void check_area(struct names* names, struct buffer* kept, const char* path) {
  int directory = open(path, O_RDONLY | O_DIRECTORY);
  if (directory < 0) fail("open the area", path);
  read_names(names, directory, path);
  index_names(names);
  struct check check = {.list = openat(directory, "FILES.BBS", O_RDONLY), .kept = kept};
  if (check.list < 0) fail("open the list", path);
  kept->used = 0;
  check_list(names, &check, path);
  close(check.list);
  if (check.rewriting) replace_list(directory, kept, path);
  close(directory);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: check_lists <area list>\n");
    return 2;
  }
  FILE* areas = fopen(argv[1], "r");
  if (!areas) fail("open the area list", argv[1]);
  struct names names = {0};
  struct buffer kept = {0};
  char line[4096];
  while (fgets(line, sizeof line, areas)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] != '\0') check_area(&names, &kept, line);
  }
  fclose(areas);
  return 0;
}
