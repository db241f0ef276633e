#include "area/entry_writer.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "base/failure.h"
#include "filesbbs/entry_name.h"
#include "host/build_rules.h"
#include "host/runtime.h"

namespace kavren {

namespace {

constexpr std::size_t nameWidth = 12;
constexpr std::size_t continuationIndent = 36;

// A CR, LF or Ctrl-Z inside a written text would end the entry's line or the whole list for
// every reader; each becomes a blank.
std::string listable(std::string_view text) {
  std::string clean(text);
  std::replace_if(
      clean.begin(), clean.end(), [](char c) { return c == '\r' || c == '\n' || c == '\x1a'; },
      ' ');
  return clean;
}

std::string cutToLimit(std::string line) {
  if (line.size() > Text::limit) line.resize(Text::limit);
  return line;
}

void appendRecordLines(const DescriptionRecord& record, std::size_t wanted,
                       DescriptionLines& lines) {
  for (const Text& line : record.description) {
    if (lines.count() == wanted) return;
    lines.append(line);
  }
}

// A description stops where the build's collections do: it comes from outside. A TIC or DSC
// record without lines counts as none, so the later sources are asked.
Extraction gatherDescription(const NewFile& file, const Text& fileName, std::string_view extension,
                             const Board& board, DescriptionLines& lines) {
  const std::size_t wanted =
      std::min(static_cast<std::size_t>(board.settings.maxDescriptionLines), collectionLimit());
  const DescriptionRecord* tic = board.tics.find(fileName);
  if (tic != nullptr && !tic->description.empty()) {
    appendRecordLines(*tic, wanted, lines);
  } else if (Extraction extracted =
                 extractArchiveDescription(board.archivers, file.hostPath, extension, lines, wanted,
                                           board.settings.archiverTimeout);
             !extracted) {
    return extracted;
  }
  if (!lines.empty()) return std::monostate{};
  const DescriptionRecord* dsc = board.dscs.find(fileName);
  if (dsc != nullptr) appendRecordLines(*dsc, wanted, lines);
  return std::monostate{};
}

std::string entryText(std::string_view head, const DescriptionLines& lines,
                      const Settings& settings, std::string_view lineEnd) {
  if (lines.empty()) {
    return cutToLimit(std::string(head) + listable(settings.defaultDescription)) +
           std::string(lineEnd);
  }
  const std::size_t written =
      std::min(lines.count(), static_cast<std::size_t>(settings.maxDescriptionLines));
  std::string entry = std::string(head) + listable(lines.at(0)) + std::string(lineEnd);
  for (std::size_t i = 1; i < written; ++i) {
    entry += cutToLimit(std::string(continuationIndent, ' ') + listable(lines.at(i)));
    entry += lineEnd;
  }
  return entry;
}

}  // namespace

std::string nameColumn(std::string_view name) {
  std::string column(name);
  if (column.size() < nameWidth) column.resize(nameWidth, ' ');
  return column;
}

Text writeEntry(const NewFile& file, const Board& board, FilesBbsWriter& list,
                DescriptionLines& lines) {
  lines.clear();
  const host::PathParts parts = host::splitPath(file.path);
  const Text fileName = parts.name + parts.extension;
  if (const Extraction gathered = gatherDescription(file, fileName, parts.extension, board, lines);
      !gathered) {
    const std::string& reason = gathered.failure().reason;
    board.shortfalls.add(
        host::cannotBeLine(file.hostPath, "entered in FILES.BBS this run", reason));
    return Text(reason);
  }

  // A name longer than the column stays whole, so that the entry still names its file; a quoted
  // one is followed by one blank, like any long name.
  const std::string name = listedName(file.name);
  const std::string head = (name == file.name.view() ? nameColumn(name) : name) + " " +
                           listable(board.settings.downloadCounter) + " ";
  if (const Done written = list.write(entryText(head, lines, board.settings, list.lineEnd()));
      !written) {
    board.shortfalls.add(
        host::cannotBeLine(file.hostPath, "entered in FILES.BBS", written.failure().error));
    return "Entry could not be written";
  }
  return lines.empty() ? board.settings.defaultDescription : Text("Description extracted");
}

}  // namespace kavren
