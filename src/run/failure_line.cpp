#include "run/failure_line.h"

#include <string_view>

#include "platform/paths.h"
#include "platform/runtime.h"

namespace kavren {

namespace {

std::string_view whatFailed(FileStep step) {
  switch (step) {
    case FileStep::open:
    case FileStep::read:
      return "read";
    case FileStep::create:
      return "created";
    case FileStep::write:
      return "written";
    case FileStep::replace:
      return "rewritten";
    case FileStep::reopen:
      return "appended to";
  }
  return "handled";
}

}  // namespace

std::string failureLine(const FileFailure& failure) {
  const std::string host = platform::hostPath(failure.file);
  return platform::cannotBeLine(host.empty() ? failure.file.view() : std::string_view(host),
                                whatFailed(failure.step), failure.failure.error);
}

}  // namespace kavren
