/* The least a list rewrite can do, as the floor of the W1 and W2 workloads: for every area
 * directory named by the area list, read the whole directory, read the whole FILES.BBS, write
 * it to a temporary file, flush that to disk and rename it over the list.
 *
 *     rewrite_lists <area list>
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

static size_t list_directory(const char* directory) {
  DIR* handle = opendir(directory);
  if (!handle) fail("list the area", directory);
  size_t entries = 0;
  while (readdir(handle)) entries++;
  closedir(handle);
  return entries;
}

static void copy_file(int from, int to, const char* path) {
  static char buffer[1 << 16];
  ssize_t got;
  while ((got = read(from, buffer, sizeof buffer)) > 0) {
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(to, buffer + done, (size_t)(got - done));
      if (put < 0) fail("write the temporary file", path);
      done += put;
    }
  }
  if (got < 0) fail("read the list", path);
}

static void rewrite_list(const char* directory) {
  char list[4096], temporary[4096];
  snprintf(list, sizeof list, "%s/FILES.BBS", directory);
  snprintf(temporary, sizeof temporary, "%s/FLOOR.TMP", directory);
  int from = open(list, O_RDONLY);
  if (from < 0) fail("open the list", list);
  int to = open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (to < 0) fail("create the temporary file", temporary);
  copy_file(from, to, temporary);
  if (fsync(to) != 0 || close(to) != 0) fail("flush the temporary file", temporary);
  close(from);
  if (rename(temporary, list) != 0) fail("rename the temporary file", temporary);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: rewrite_lists <area list>\n");
    return 2;
  }
  FILE* areas = fopen(argv[1], "r");
  if (!areas) fail("open the area list", argv[1]);
  char line[2048];
  while (fgets(line, sizeof line, areas)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] == '\0') continue;
    list_directory(line);
    rewrite_list(line);
  }
  fclose(areas);
  return 0;
}
