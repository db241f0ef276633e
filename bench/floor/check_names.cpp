// The W1/W2 floor plus the least a list check must add: every name of the area upper-cased
// into a hash set, every entry line's name upper-cased and looked up in it. Written as plainly
// as the floors, with the standard library's set; not a floor, but a measure of what the
// lookups alone cost.
//
//     check_names <area list>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

static std::string upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return upper;
}

static void check_area(const std::string& directory, long& missing) {
  std::unordered_set<std::string> names;
  DIR* handle = opendir(directory.c_str());
  if (handle == nullptr) return;
  while (dirent* entry = readdir(handle)) names.insert(upper(entry->d_name));
  closedir(handle);

  const std::string list = directory + "/FILES.BBS";
  const std::string temporary = directory + "/FLOOR.TMP";
  std::string bytes;
  int from = open(list.c_str(), O_RDONLY);
  char buffer[1 << 16];
  for (ssize_t got; (got = read(from, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
  close(from);

  std::string kept;
  kept.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\r', at);
    if (end == std::string::npos) end = bytes.size();
    const std::string_view line(bytes.data() + at, end - at);
    if (!line.empty() && line[0] != ' ' && names.count(upper(line.substr(0, line.find(' ')))) == 0) {
      ++missing;
    }
    kept.append(line).append("\r\n");
    at = end + 2;
  }
  int to = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (to < 0 || write(to, kept.data(), kept.size()) != static_cast<ssize_t>(kept.size()) ||
      fsync(to) != 0 || close(to) != 0 || rename(temporary.c_str(), list.c_str()) != 0) {
    perror(temporary.c_str());
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_names <area list>\n");
    return 2;
  }
  FILE* areas = std::fopen(argv[1], "r");
  if (areas == nullptr) return 1;
  char line[4096];
  long missing = 0;
  while (std::fgets(line, sizeof line, areas)) {
    line[std::strcspn(line, "\r\n")] = '\0';
    if (line[0] != '\0') check_area(line, missing);
  }
  std::fclose(areas);
  std::printf("%ld listed names missing\n", missing);
  return 0;
}
