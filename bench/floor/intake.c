/* The least the intake can do, as the floor of the W4 workload: read every TIC file of the
 * TIC directory and every DSC file of the DSC tree once, append one entry to FILES.BBS for
 * every new file of every area, fsync each list appended to before the next area, and delete
 * the announcement files whose file lies in an area (the generator lists them, so no parsing
 * is timed here).
 *
 *     intake <area list> <TIC directory> <DSC directory> <list of used announcement files>
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static void fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "intake: cannot %s\n", what);
  exit(1);
}

static void read_file(const char* path) {
  static char buffer[4096];
  int handle = open(path, O_RDONLY);
  if (handle < 0) fail("open an announcement", path);
  ssize_t got;
  while ((got = read(handle, buffer, sizeof buffer)) > 0) {
  }
  if (got < 0) fail("read an announcement", path);
  close(handle);
}

static int ends_with(const char* name, const char* suffix) {
  size_t length = strlen(name), suffix_length = strlen(suffix);
  return length >= suffix_length && strcasecmp(name + length - suffix_length, suffix) == 0;
}

/* Reads every file ending with `suffix` in the directory and, when `recurse`, below it. */
static void read_announcements(const char* directory, const char* suffix, int recurse) {
  DIR* handle = opendir(directory);
  if (!handle) fail("list a directory", directory);
  struct dirent* entry;
  while ((entry = readdir(handle))) {
    if (entry->d_name[0] == '.') continue;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", directory, entry->d_name);
    if (entry->d_type == DT_DIR) {
      if (recurse) read_announcements(path, suffix, recurse);
    } else if (ends_with(entry->d_name, suffix)) {
      read_file(path);
    }
  }
  closedir(handle);
}

static void enter_new_files(const char* directory) {
  char list[4096];
  snprintf(list, sizeof list, "%s/FILES.BBS", directory);
  int out = open(list, O_WRONLY | O_APPEND);
  if (out < 0) fail("open the list", list);
  DIR* handle = opendir(directory);
  if (!handle) fail("list the area", directory);
  struct dirent* entry;
  int appended = 0;
  while ((entry = readdir(handle))) {
    if (entry->d_name[0] == '.' || strcmp(entry->d_name, "FILES.BBS") == 0) continue;
    char line[512];
    int length = snprintf(line, sizeof line, "%-12.12s [00] Description from an announcement\r\n",
                          entry->d_name);
    if (write(out, line, (size_t)length) != length) fail("append to the list", list);
    appended = 1;
  }
  closedir(handle);
  if (appended && fsync(out) != 0) fail("flush the list", list);
  close(out);
}

static void for_each_line(const char* path, void (*action)(const char*)) {
  FILE* lines = fopen(path, "r");
  if (!lines) fail("open", path);
  char line[4096];
  while (fgets(line, sizeof line, lines)) {
    line[strcspn(line, "\r\n")] = '\0';
    if (line[0] != '\0') action(line);
  }
  fclose(lines);
}

static void delete_file(const char* path) {
  if (unlink(path) != 0) fail("delete", path);
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: intake <area list> <TIC directory> <DSC directory> <used files>\n");
    return 2;
  }
  read_announcements(argv[2], ".tic", 0);
  read_announcements(argv[3], ".dsc", 1);
  for_each_line(argv[1], enter_new_files);
  for_each_line(argv[4], delete_file);
  return 0;
}
