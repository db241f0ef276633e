#pragma once

// A board file that the run could not handle, which ends the run: the record travels up to the
// program, which decides what to report.

#include <variant>

#include "base/result.h"
#include "base/text.h"

namespace kavren {

// What could not be done to the file.
enum class FileStep { open, read, create, write, replace, reopen };

struct FileFailure {
  Text file;        // the path as kavren named it
  FileStep step;    // what could not be done
  Failure failure;  // why, as the system's error number
};

// The result of a phase that ends the run when one of its files fails.
using FileDone = Result<std::monostate, FileFailure>;

}  // namespace kavren
