#include "area/archive_extraction.h"

#include <memory>
#include <optional>
#include <string>

#include "filesbbs/line_reader.h"
#include "host/archive_reading.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/runtime.h"
#include "host/scratch_directory.h"

namespace kavren {

namespace {

constexpr std::string_view descriptionFile = "FILE_ID.DIZ";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Ten lines of 45 characters by convention: far more than any real one, and never the size of
// an archive's bomb.
constexpr LineLimits descriptionLimits{.lineLength = Text::limit,
                                       .fileBytes = std::uint64_t{64} * 1024};

// The first line, with room for an editor's UTF-8 mark before its text.
bool firstLine(LineReader& reader, std::string& line) {
  const std::optional<std::string_view> start =
      reader.nextStart(Text::limit + byteOrderMark.size());
  if (start) line.assign(*start);
  return start.has_value();
}

// An editor's UTF-8 mark before the first line is no text of the description.
void readDescription(LineReader& reader, DescriptionLines& lines, std::size_t wanted) {
  std::string line;
  bool first = true;
  while (lines.count() < wanted && (first ? firstLine(reader, line) : reader.next(line))) {
    if (first && line.starts_with(byteOrderMark)) line.erase(0, byteOrderMark.size());
    if (line.size() > Text::limit) line.resize(Text::limit);
    first = false;
    if (!line.empty()) lines.append(Text(line));
  }
}

// An archive beyond the reader's budget gives no lines, and its screen line says why.
std::string tooLarge(host::Overrun overrun, std::uint32_t timeLimit) {
  const std::string line = "Archive too large to read";
  if (overrun == host::Overrun::time) return line + " in " + std::to_string(timeLimit) + " s";
  if (overrun == host::Overrun::memory) {
    return line + " in " + std::to_string(host::readerMemoryLimit >> 20) + " MiB of memory";
  }
  return line + ": " + std::to_string(host::ReadingBudget{}.dataBytes >> 20) +
         " MiB before its FILE_ID.DIZ";
}

// A damaged archive changed this recently may be an upload still under way: it waits for the
// next run rather than keep a default description for good.
constexpr std::uint32_t uploadQuiet = 10 * 60;

Extraction readBuiltIn(std::string_view hostPath, DescriptionLines& lines, std::size_t wanted,
                       std::uint32_t timeLimit) {
  if (!host::archiveReaderBuilt()) return HeldBack{"No built-in archive reader in this build"};
  const std::string path(hostPath);
  const auto member = host::readRootMember(path, descriptionFile,
                                           static_cast<std::size_t>(descriptionLimits.fileBytes),
                                           {.seconds = timeLimit});
  if (!member && member.failure() == host::Overrun::damaged) {
    if (host::modifiedWithin(path, uploadQuiet)) {
      return HeldBack{"Still being written, left for the next run"};
    }
  } else if (!member) {
    host::writeLine(tooLarge(member.failure(), timeLimit));
  } else if (*member) {
    LineReader reader(std::string_view(**member), descriptionLimits);
    readDescription(reader, lines, wanted);
  }
  return std::monostate{};
}

HeldBack startFailure(const Failure& failure, std::string_view what) {
  return {"DOS Error : " + std::to_string(failure.error) + " " + std::string(what)};
}

Extraction runArchiver(const ArchiverRecord& archiver, std::string_view hostPath,
                       DescriptionLines& lines, std::size_t wanted, std::uint32_t timeLimit) {
  // An empty command would have the shell run the archive itself.
  if (archiver.command.empty() || host::holdsCommandSyntax(hostPath)) return std::monostate{};
  std::string argumentText = " /c " + archiver.command.str() + " ";
  argumentText += host::commandArgument(hostPath);
  argumentText += " FILE_ID.DIZ > nul";
  auto scratch = host::ScratchDirectory::make();
  if (!scratch) return startFailure(scratch.failure(), "making the archiver's directory");
  const Text interpreter = host::commandInterpreter();
  const Result<host::CommandRun> ran =
      host::runCommand(interpreter, argumentText, {(*scratch)->hostPath(), timeLimit});
  if (!ran) return startFailure(ran.failure(), "starting " + interpreter.str());
  if (ran->end == host::CommandEnd::tooLong) {
    host::writeLine("Command too long for the interpreter");
  } else if (ran->end == host::CommandEnd::timedOut) {
    return HeldBack{"Archiver timed out after " + std::to_string(timeLimit) + " s"};
  } else if (host::commandNotFound(ran->exitStatus)) {
    return HeldBack{"Archiver " + std::string(commandProgram(archiver.command)) + " not found"};
  } else {
    LineReader reader((*scratch)->openPlainFile(descriptionFile), descriptionLimits);
    readDescription(reader, lines, wanted);
  }
  return std::monostate{};
}

}  // namespace

Extraction extractArchiveDescription(const ArchiverList& archivers, std::string_view hostPath,
                                     std::string_view extension, DescriptionLines& lines,
                                     std::size_t wanted, std::uint32_t timeLimit) {
  const std::string_view key = extension.empty() ? extension : extension.substr(1, 3);
  for (const ArchiverRecord& archiver : archivers) {
    if (archiver.extension.view() != key) continue;
    Extraction ran = namesBuiltInReader(archiver.command)
                         ? readBuiltIn(hostPath, lines, wanted, timeLimit)
                         : runArchiver(archiver, hostPath, lines, wanted, timeLimit);
    if (!ran) return ran;
  }
  return std::monostate{};
}

}  // namespace kavren
