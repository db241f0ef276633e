/* The least a list pass can do, as the floor of the W1 and W2 workloads: for every area
 * directory named by the area list, read the whole directory and the whole FILES.BBS; for a
 * list that loses entries, write it to a temporary file, fsync that, rename it over the list
 * and fsync the directory. With --read-only, for a list that loses nothing, as kavren leaves
 * such a list untouched: nothing is written.
 *
 *     rewrite_lists [--read-only] <area list>
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "rewrite_lists: cannot %s\n", what);
  exit(1);
}

static void write_all(int to, const char* bytes, size_t size, const char* path) {
  for (size_t done = 0; done < size;) {
    ssize_t put = write(to, bytes + done, size - done);
    if (put < 0) fail("write the temporary file", path);
    done += (size_t)put;
  }
}

/* Reads the list to its end, copying it to `to` unless that is -1. */
static void read_list(int from, int to, const char* path) {
  static char buffer[1 << 16];
  ssize_t got;
  while ((got = read(from, buffer, sizeof buffer)) > 0) {
    if (to >= 0) write_all(to, buffer, (size_t)got, path);
  }
  if (got < 0) fail("read the list", path);
}

static void pass_area(const char* path, int read_only) {
  DIR* directory = opendir(path);
  if (!directory) fail("list the area", path);
  while (readdir(directory)) {
  }
  int at = dirfd(directory);
  int from = openat(at, "FILES.BBS", O_RDONLY);
  if (from < 0) fail("open the list", path);
  if (read_only) {
    read_list(from, -1, path);
  } else {
    int to = openat(at, "FLOOR.TMP", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (to < 0) fail("create the temporary file", path);
    read_list(from, to, path);
    if (fsync(to) != 0 || close(to) != 0) fail("flush the temporary file", path);
    if (renameat(at, "FLOOR.TMP", at, "FILES.BBS") != 0) fail("rename the temporary file", path);
    if (fsync(at) != 0) fail("flush the directory", path);
  }
  close(from);
  closedir(directory);
}

int main(int argc, char** argv) {
  int read_only = argc == 3 && strcmp(argv[1], "--read-only") == 0;
  if (argc != 2 + read_only) {
    fprintf(stderr, "usage: rewrite_lists [--read-only] <area list>\n");
    return 2;
  }
  FILE* areas = fopen(argv[argc - 1], "r");
  if (!areas) fail("open the area list", argv[argc - 1]);
  char line[2048];
  while (fgets(line, sizeof line, areas)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] != '\0') pass_area(line, read_only);
  }
  fclose(areas);
  return 0;
}
