#include "area/archive_extraction.h"

#include <string>

#include "platform/files.h"
#include "platform/listing.h"
#include "platform/locks.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/reading.h"
#include "platform/runtime.h"

namespace kavren {

namespace {

constexpr std::string_view descriptionFile = "FILE_ID.DIZ";

// Only a plain file is read: an archive can carry a link to any file of the host, or a pipe
// that would never end.
bool holdsPlainFile(std::string_view name) {
  const auto found = platform::search(name, platform::SearchMask::files);
  return !found.empty() && !found.front().throughLink;
}

void extractWith(const ArchiverRecord& archiver, std::string_view hostPath, DescriptionLines& lines,
                 std::size_t wanted) {
  // Runs that share the working directory would read each other's FILE_ID.DIZ.
  const platform::DirectoryLock workingDirectory(".");
  platform::deleteEverySpelling(descriptionFile);
  std::string argumentText = " /c " + archiver.command.str() + " ";
  argumentText.append(hostPath);
  argumentText += " FILE_ID.DIZ > nul";
  const Done started = platform::runCommand(platform::environment("COMSPEC"), argumentText);
  if (!started) platform::writeLine("DOS Error : " + std::to_string(started.failure().error));

  if (!holdsPlainFile(descriptionFile)) return;
  platform::LineReader reader(descriptionFile);
  if (!reader.status()) return;
  std::string line;
  while (lines.count() < wanted && reader.next(line)) {
    if (!line.empty()) lines.append(cut(line, Text::limit));
  }
}

}  // namespace

void extractArchiveDescription(const ArchiverList& archivers, std::string_view hostPath,
                               std::string_view extension, DescriptionLines& lines,
                               std::size_t wanted) {
  if (platform::holdsCommandSyntax(hostPath)) return;
  const std::string_view key = extension.empty() ? extension : extension.substr(1, 3);
  for (const ArchiverRecord& archiver : archivers) {
    if (archiver.extension.view() == key) extractWith(archiver, hostPath, lines, wanted);
  }
}

}  // namespace kavren
