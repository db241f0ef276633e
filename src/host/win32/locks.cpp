// Directory locks on Windows: a named mutex for the directory's full path, which the system
// hands on when its holder ends however it ends, so that no lock file appears in an area.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/locks.h"
#include "host/native.h"
#include "host/runtime.h"
#include "host/win32/win32_host.h"

namespace kavren::host {

namespace {

// Mutex names are short and hold no backslash: the path, ignoring case, by its FNV-1a hash.
std::string lockName(std::string_view hostDirectory) {
  std::uint64_t hash = 14695981039346656037u;
  for (char c : hostDirectory) {
    hash = (hash ^ static_cast<unsigned char>(upperCase(c))) * 1099511628211u;
  }
  char name[48];
  std::snprintf(name, sizeof name, "kavren-directory-%016llx",
                static_cast<unsigned long long>(hash));
  return name;
}

// Runs of every session meet in the global namespace; without the right to create there, the
// session's own namespace is taken.
HANDLE openMutex(const std::string& name) {
  if (HANDLE mutex = CreateMutexA(nullptr, FALSE, ("Global\\" + name).c_str())) return mutex;
  return CreateMutexA(nullptr, FALSE, name.c_str());
}

enum class Locking {
  locked,
  unlockable,  // the wait failed: the directory is used unlocked
  taken,       // another holder kept it for all the wait
};

// Waits in short steps, so that the build that ends on Ctrl-C ends here too, for at most
// `patience` seconds. An abandoned mutex (its holder ended without letting go) is taken as well.
// A wait of more than a second is told once.
Locking waitFor(HANDLE mutex, std::string_view directory, std::uint32_t patience) {
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG deadline = start + ULONGLONG{patience} * 1000;
  bool told = false;
  for (;;) {
    switch (WaitForSingleObject(mutex, 10)) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED:
        return Locking::locked;
      case WAIT_TIMEOUT:
        native::checkInterrupt();
        if (GetTickCount64() >= deadline) return Locking::taken;
        if (!told && GetTickCount64() - start > 1000) {
          writeLine("Waiting for another run to finish with " + std::string(directory));
          flushOutput();
          told = true;
        }
        break;
      default:
        return Locking::unlockable;
    }
  }
}

}  // namespace

// A mutex that this thread holds is taken again at once: the run does not wait for itself.
Result<std::unique_ptr<DirectoryLock>> DirectoryLock::take(std::string_view directory,
                                                           std::uint32_t patience) {
  std::unique_ptr<DirectoryLock> lock(new DirectoryLock(directory));
  const std::string& host = lock->directory_.hostPath();
  if (!win32::isDirectory(win32::attributesOf(host))) return lock;
  HANDLE mutex = openMutex(lockName(host));
  if (mutex == nullptr) return lock;
  const Locking locking = waitFor(mutex, directory, patience);
  if (locking != Locking::locked) {
    CloseHandle(mutex);
    if (locking == Locking::taken) return Failure{EWOULDBLOCK};
    return lock;
  }
  lock->held_ = reinterpret_cast<std::intptr_t>(mutex);
  return lock;
}

DirectoryLock::~DirectoryLock() {
  if (held_ < 0) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(held_);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

}  // namespace kavren::host
