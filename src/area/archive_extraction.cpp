#include "area/archive_extraction.h"

#include <memory>
#include <string>

#include "platform/paths.h"
#include "platform/process.h"
#include "platform/reading.h"
#include "platform/runtime.h"
#include "platform/scratch_directory.h"

namespace kavren {

namespace {

constexpr std::string_view descriptionFile = "FILE_ID.DIZ";

// Ten lines of 45 characters by convention: far more than any real one, and never the size of
// an archive's bomb.
constexpr platform::LineLimits descriptionLimits{.lineLength = Text::limit,
                                                 .fileBytes = std::uint64_t{64} * 1024};

void reportStartFailure(const Failure& failure) {
  platform::writeLine("DOS Error : " + std::to_string(failure.error));
}

void readDescription(const platform::ScratchDirectory& scratch, DescriptionLines& lines,
                     std::size_t wanted) {
  platform::LineReader reader(scratch.openPlainFile(descriptionFile), descriptionLimits);
  std::string line;
  while (lines.count() < wanted && reader.next(line)) {
    if (!line.empty()) lines.append(Text(line));
  }
}

Extraction extractWith(const ArchiverRecord& archiver, std::string_view hostPath,
                       DescriptionLines& lines, std::size_t wanted, std::uint32_t timeLimit) {
  std::string argumentText = " /c " + archiver.command.str() + " ";
  argumentText.append(hostPath);
  argumentText += " FILE_ID.DIZ > nul";
  auto scratch = platform::ScratchDirectory::make();
  if (!scratch) {
    reportStartFailure(scratch.failure());
    return Extraction::finished;
  }
  const Result<platform::CommandEnd> ran = platform::runCommand(
      platform::environment("COMSPEC"), argumentText, {(*scratch)->hostPath(), timeLimit});
  if (!ran) {
    reportStartFailure(ran.failure());
  } else if (*ran == platform::CommandEnd::tooLong) {
    platform::writeLine("Command too long for the interpreter");
  } else if (*ran == platform::CommandEnd::timedOut) {
    return Extraction::timedOut;
  } else {
    readDescription(**scratch, lines, wanted);
  }
  return Extraction::finished;
}

}  // namespace

Extraction extractArchiveDescription(const ArchiverList& archivers, std::string_view hostPath,
                                     std::string_view extension, DescriptionLines& lines,
                                     std::size_t wanted, std::uint32_t timeLimit) {
  if (platform::holdsCommandSyntax(hostPath)) return Extraction::finished;
  const std::string_view key = extension.empty() ? extension : extension.substr(1, 3);
  for (const ArchiverRecord& archiver : archivers) {
    if (archiver.extension.view() != key) continue;
    if (extractWith(archiver, hostPath, lines, wanted, timeLimit) == Extraction::timedOut) {
      return Extraction::timedOut;
    }
  }
  return Extraction::finished;
}

}  // namespace kavren
