#pragma once

// A board file that the run could not handle, which ends the run: the record travels up to the
// program, which decides what to report.

#include <string>
#include <variant>

#include "base/result.h"
#include "base/text.h"

namespace kavren {

// What could not be done to the file.
enum class FileStep {
  open,
  read,
  create,
  write,
  replace,
  reopen,
  ambiguous,    // the area holds the list's name in more than one spelling
  linkOutside,  // the list is a link to a file outside the board's areas
  linkNowhere,  // the list is a link that leads to no file
  linkToFile,   // the list is a link to a file that is no area's list
  otherList,    // the list is a link to another area's list, which a rewrite would empty
  notRegular,   // the list is no regular file (a FIFO, device, socket or directory)
  tooLong,      // the list's path is longer than the build can name whole
  tooMany,      // the area holds more files or listed names than the build's collections
};

struct FileFailure {
  Text file;        // the path as kavren named it
  FileStep step;    // what could not be done
  Failure failure;  // why, as the system's error number
  // The file's host path as it stands on disk, where kavren's name of it would be cut.
  std::string hostFile = {};
  Text otherArea = {};  // for `otherList`: the area whose list it is
};

// The result of a phase that ends the run when one of its files fails.
using FileDone = Result<std::monostate, FileFailure>;

}  // namespace kavren
