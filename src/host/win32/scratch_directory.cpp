// Private directories for the archiver runs on Windows: made with a name of their own, read and
// removed without following a reparse point (a junction or a symbolic link).

#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "host/native.h"
#include "host/scratch_directory.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

namespace {

struct Entry {
  std::string name;
  DWORD attributes;
};

// The listing is gathered whole and the search closed before removeTree deletes anything, since an
// open search handle would keep the directory from going away. A directory that cannot be searched
// gives an empty list.
std::vector<Entry> entriesIn(const std::string& directory) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(native::joinHost(directory, "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::string_view name = found.cFileName;
    if (name != "." && name != "..") entries.push_back({found.cFileName, found.dwFileAttributes});
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
  return entries;
}

// A reparse point is removed itself, never what it leads to.
void removeTree(const std::string& directory) {
  // Windows refuses to remove a read-only directory or file, so the attributes are reset first,
  // here and for each entry.
  SetFileAttributesA(directory.c_str(), FILE_ATTRIBUTE_NORMAL);
  for (const Entry& entry : entriesIn(directory)) {
    const std::string path = native::joinHost(directory, entry.name);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    const bool folder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A plain folder is emptied and removed by the recursion, so the RemoveDirectoryA below finds
    // nothing left; a junction skips the recursion and that call takes away the link alone.
    if (folder && (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) removeTree(path);
    if (folder) {
      RemoveDirectoryA(path.c_str());
    } else {
      DeleteFileA(path.c_str());
    }
  }
  RemoveDirectoryA(directory.c_str());
}

std::string madeUnder(const std::string& parent) {
  // Process 4120 at tick 86000 tries .kavren-4120-86000 and, if that exists, .kavren-4120-86001
  // within the same tick. Any other error ends the attempts at once, and the empty result sends
  // make on to the temporary directory or to its failure.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string path =
        native::joinHost(parent, ".kavren-" + std::to_string(GetCurrentProcessId()) + "-" +
                                     std::to_string(GetTickCount() + attempt));
    if (CreateDirectoryA(path.c_str(), nullptr) != 0) return path;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<ScratchDirectory>> ScratchDirectory::make() {
  char working[MAX_PATH];
  std::string path;
  if (GetCurrentDirectoryA(sizeof working, working) != 0) path = madeUnder(working);
  if (path.empty()) {
    char temporary[MAX_PATH];
    if (GetTempPathA(sizeof temporary, temporary) != 0) path = madeUnder(temporary);
  }
  if (path.empty()) return win32::lastFailure();
  return std::unique_ptr<ScratchDirectory>(new ScratchDirectory(path, -1));
}

// The callback given to removeAtStop captures this object, not a copy of the path, so it must not
// run once the object is gone.
ScratchDirectory::ScratchDirectory(std::string path, std::intptr_t handle)
    : path_(std::move(path)),
      handle_(handle),
      removal_(removeAtStop([this] { removeTree(path_); })) {}

ScratchDirectory::~ScratchDirectory() {
  removeTree(path_);
}

// Windows finds the name in any letter case itself.
Result<int> ScratchDirectory::openPlainFile(std::string_view name) const {
  const std::string path = native::joinHost(path_, name);
  // The flag opens a link itself rather than its target, so the attributes read below are the
  // link's own and give it away. Sharing for reading alone keeps others from writing to or
  // deleting the file while it is open.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return win32::lastFailure();
  BY_HANDLE_FILE_INFORMATION information;
  const bool plain =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) != 0 &&
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
          0 &&
      information.nNumberOfLinks == 1;
  if (!plain) {
    CloseHandle(file);
    return Failure{ENOENT};
  }
  return win32::adopt(file);
}

}  // namespace kavren::host
