// Drives and directories: the drive map, one current directory per drive, and kavren's paths
// (`\` or `/` separated, `X:` drives) turned into host paths.

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "base/path.h"
#include "host/native.h"
#include "host/paths.h"
#include "host/posix/posix_host.h"

namespace kavren::host {

namespace {

struct Drive {
  bool exists = false;
  std::string root;      // host path without a trailing slash ("" is the host root)
  std::string realRoot;  // the root with its links resolved, to place the working directory
  std::vector<std::string> directory;  // from the root, as spelled on disk
};

constexpr int letters = 26;
// The last slot is the host root, current when no drive holds the working directory.
constexpr int hostRoot = letters;
std::array<Drive, letters + 1> drives;
int current = 'C' - 'A';

// Adds the components of a path to an absolute host path, ".." going up but never into its first
// `floor` bytes (a drive's root).
void appendComponents(std::string& absolute, std::size_t floor, std::string_view path) {
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !isSeparator(path[end])) ++end;
    std::string_view component = path.substr(0, end);
    path.remove_prefix(end < path.size() ? end + 1 : end);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (absolute.size() > floor) absolute.resize(absolute.rfind('/'));
    } else {
      absolute.append("/").append(component);
    }
  }
}

// The components of a path, "." and ".." taken out.
std::vector<std::string> componentsOf(std::string_view path) {
  std::string absolute;
  appendComponents(absolute, 0, path);
  std::vector<std::string> parts;
  for (std::size_t start = 1; start < absolute.size();) {
    const std::size_t end = std::min(absolute.find('/', start), absolute.size());
    parts.push_back(absolute.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The drive's root joined with directory components; the host root for none.
std::string pathFrom(const std::string& root, const std::vector<std::string>& parts) {
  std::string path = root;
  for (const auto& part : parts) path = joinPath(path, part, '/');
  return path.empty() ? "/" : path;
}

std::string normalizedRoot(std::string_view path) {
  std::string root;
  appendComponents(root, 0, path);
  return root;
}

// The drive (or host root) whose root is the longest leading part of the host directory; the
// rest of the directory becomes that drive's current directory.
void placeAt(const std::string& hostDirectory) {
  const std::vector<std::string> target = componentsOf(hostDirectory);
  int best = hostRoot;
  std::size_t bestLength = 0;
  for (int drive = 0; drive < letters; ++drive) {
    if (!drives[drive].exists) continue;
    for (const std::string* root : {&drives[drive].root, &drives[drive].realRoot}) {
      const std::vector<std::string> parts = componentsOf(*root);
      bool leads =
          parts.size() <= target.size() && std::equal(parts.begin(), parts.end(), target.begin());
      if (leads && (best == hostRoot || parts.size() > bestLength)) {
        best = drive;
        bestLength = parts.size();
      }
    }
  }
  current = best;
  drives[best].directory.assign(target.begin() + static_cast<std::ptrdiff_t>(bestLength),
                                target.end());
}

std::string workingDirectory() {
  char directory[PATH_MAX];
  return getcwd(directory, sizeof directory) == nullptr ? "/" : directory;
}

// Where a path leads: the drive it addresses (nothing for an unmapped one) and the absolute
// host path, not yet matched against the disk's spelling.
struct Located {
  int drive;  // -1 for a host path
  std::string absolute;
};

std::optional<Located> locate(std::string_view path) {
  std::string absolute;
  if (path.starts_with('/')) {
    absolute.reserve(path.size() + 1);
    appendComponents(absolute, 0, path);
    if (absolute.empty()) absolute.push_back('/');
    return Located{-1, std::move(absolute)};
  }
  int drive = current;
  if (path.size() >= 2 && path[1] == ':' && upperCase(path[0]) >= 'A' &&
      upperCase(path[0]) <= 'Z') {
    drive = upperCase(path[0]) - 'A';
    if (!drives[drive].exists) return std::nullopt;
    path.remove_prefix(2);
  }
  const Drive& at = drives[drive];
  const bool relative = path.empty() || !isSeparator(path[0]);
  std::size_t size = at.root.size() + path.size() + 1;
  for (const std::string& part : at.directory) size += relative ? part.size() + 1 : 0;
  // Grown once: paths are opened by the thousand.
  absolute.reserve(size);
  absolute = at.root;
  if (relative) {
    for (const std::string& part : at.directory) absolute.append("/").append(part);
  }
  appendComponents(absolute, at.root.size(), path);
  // One byte pushed, not a text assigned: GCC 12 sees a false overlap in the assignment.
  if (absolute.empty()) absolute.push_back('/');
  return Located{drive, std::move(absolute)};
}

}  // namespace

namespace native {

void readDriveMap() {
  drives = {};
  for (int drive = 0; drive < letters; ++drive) {
    std::string name = "KAVREN_DRIVE_" + std::string(1, static_cast<char>('A' + drive));
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') continue;
    std::string root = value;
    if (!root.starts_with('/')) root = joinHost(workingDirectory(), root);
    drives[drive].exists = true;
    drives[drive].root = normalizedRoot(root);
  }
  Drive& c = drives['C' - 'A'];
  if (!c.exists) c = {true, "", "", {}};
  drives[hostRoot].exists = true;
  for (Drive& drive : drives) {
    char* real = drive.exists ? realpath(pathFrom(drive.root, {}).c_str(), nullptr) : nullptr;
    drive.realRoot = real == nullptr ? drive.root : normalizedRoot(real);
    std::free(real);
  }
  placeAt(workingDirectory());
}

// Read once as the process starts too, so that the layer works before start() is called.
[[maybe_unused]] const bool initialDriveMap = (readDriveMap(), true);

std::string joinHost(std::string_view directory, std::string_view name) {
  return joinPath(std::string(directory), name, '/');
}

// Inside single quotes a shell reads every byte as itself; a NUL would end the command's text.
std::string_view commandSyntax() {
  return std::string_view("\0", 1);
}

std::optional<std::string> writtenPath(std::string_view path) {
  std::optional<Located> target = locate(cutName(path));
  if (!target) return std::nullopt;
  return std::move(target->absolute);
}

}  // namespace native

int currentDrive() {
  native::checkInterrupt();
  return current == hostRoot ? noDrive : current;
}

// The host root can be selected too: a run that started under no drive returns there.
void selectDrive(int drive) {
  native::checkInterrupt();
  if (drive == noDrive) drive = hostRoot;
  if (drive < 0 || drive > letters || !drives[drive].exists) return;
  Drive& selected = drives[drive];
  // The directory may have gone since it was recorded: then the drive is at its root.
  if (chdir(pathFrom(selected.root, selected.directory).c_str()) != 0) {
    if (chdir(pathFrom(selected.root, {}).c_str()) != 0) return;
    selected.directory.clear();
  }
  current = drive;
}

Text currentDirectory() {
  native::checkInterrupt();
  Text directory;
  for (const auto& part : drives[current].directory) {
    if (!directory.empty()) directory.push_back('\\');
    directory += part;
  }
  return directory;
}

void changeDirectory(std::string_view path) {
  native::checkInterrupt();
  std::optional<Located> target = locate(native::cutName(path));
  if (!target) return;
  std::string spelled = native::resolveCase(target->absolute);
  struct stat status;
  if (stat(spelled.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return;
  if (target->drive < 0) {
    // A host path lands on the drive that holds it, as the start directory does.
    if (chdir(spelled.c_str()) == 0) placeAt(spelled);
    return;
  }
  if (target->drive == current && chdir(spelled.c_str()) != 0) return;
  Drive& drive = drives[target->drive];
  drive.directory = componentsOf(std::string_view(spelled).substr(drive.root.size()));
}

std::string hostPath(std::string_view path) {
  native::checkInterrupt();
  std::optional<std::string> written = native::writtenPath(path);
  return written ? native::resolveCase(*written) : std::string();
}

std::string commandArgument(std::string_view hostPath) {
  std::string quoted = "'";
  for (char c : hostPath) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted += '\'';
}

}  // namespace kavren::host
