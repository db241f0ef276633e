#pragma once

// What the running user may do with a file or a directory, as the system's own permission
// checks answer for that user: the set-up check, run as the board's user, asks it of each file
// and directory the run will read, write or start.

#include <string_view>

#include "base/result.h"

namespace kavren::host {

enum class Use {
  read,   // read a file; a directory reads as no file (ENOENT), as every open takes it
  write,  // write a file that is not read-only (refused also for root: EACCES), or make and
          // remove entries in a directory
  run,    // start a file as a program; a directory is none (EISDIR)
};

// Whether the running user may put what stands at the path to that use; else the system's
// error number, ENOENT when nothing stands there.
Done mayUse(std::string_view path, Use use);

}  // namespace kavren::host
