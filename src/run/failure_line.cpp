#include "run/failure_line.h"

#include <string_view>

#include "host/paths.h"
#include "host/runtime.h"

namespace kavren {

namespace {

// What could not be done to the file, and the reason the step gives by itself where no system
// error tells why (empty for the others). Every step is named, so a new one cannot go unsaid.
struct StepText {
  std::string_view done;
  std::string_view reason;
};

StepText textOf(FileStep step) {
  switch (step) {
    case FileStep::open:
    case FileStep::read:
      return {"read", {}};
    case FileStep::create:
      return {"created", {}};
    case FileStep::write:
      return {"written", {}};
    case FileStep::replace:
      return {"rewritten", {}};
    case FileStep::reopen:
      return {"appended to", {}};
    case FileStep::ambiguous:
      return {"handled", "the area holds more than one spelling of it"};
    case FileStep::linkOutside:
      return {"handled", "it is a link that leads outside the areas"};
    case FileStep::linkNowhere:
      return {"handled", "it is a link that leads to no file"};
    case FileStep::linkToFile:
      return {"handled", "it is a link to a file that is no area's list"};
    case FileStep::otherList:
      return {"handled", "it is the list of "};
    case FileStep::notRegular:
      return {"handled", "it is not a regular file"};
    case FileStep::tooLong:
      return {"handled", "its path is too long to be named whole"};
    case FileStep::tooMany:
      return {"handled", "the area holds more files or listed names than can be counted"};
  }
  return {"handled", {}};
}

}  // namespace

std::string failureLine(const FileFailure& failure) {
  const std::string host =
      failure.hostFile.empty() ? host::hostPath(failure.file) : failure.hostFile;
  const std::string_view file = host.empty() ? failure.file.view() : std::string_view(host);
  const StepText text = textOf(failure.step);
  if (!text.reason.empty()) {
    return host::cannotBeLine(file, text.done, std::string(text.reason) + failure.otherArea.str());
  }
  return host::cannotBeLine(file, text.done, failure.failure.error);
}

std::string atLine(std::string_view path, std::size_t number) {
  return host::shownPath(path) + " line " + std::to_string(number) + ": ";
}

}  // namespace kavren
