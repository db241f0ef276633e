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
    default:
      return "handled";
  }
}

// What the step says by itself, where no system error tells why; empty for the others.
std::string_view ownReason(FileStep step) {
  switch (step) {
    case FileStep::ambiguous:
      return "the area holds more than one spelling of it";
    case FileStep::linkOutside:
      return "it is a link that leads outside the areas";
    case FileStep::linkNowhere:
      return "it is a link that leads to no file";
    case FileStep::notRegular:
      return "it is not a regular file";
    case FileStep::tooLong:
      return "its path is too long to be named whole";
    default:
      return {};
  }
}

}  // namespace

std::string failureLine(const FileFailure& failure) {
  // A path too long for the host is shown whole, as kavren named it: the host would cut it.
  const std::string host =
      failure.step == FileStep::tooLong ? std::string() : platform::hostPath(failure.file);
  const std::string_view file = host.empty() ? failure.file.view() : std::string_view(host);
  if (const std::string_view reason = ownReason(failure.step); !reason.empty()) {
    return platform::cannotBeLine(file, whatFailed(failure.step), reason);
  }
  return platform::cannotBeLine(file, whatFailed(failure.step), failure.failure.error);
}

}  // namespace kavren
