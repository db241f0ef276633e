// The line reader of FILES.BBS and FILE_ID.DIZ against a plain model of its rules, whole and
// within the limits of a FILE_ID.DIZ (255 characters a line, 64 KiB in all), and the entry-name
// rules on every line it gives. An input whose first byte is 128 or more is read behind padding
// that puts it near the end of the reader's first 64 KiB chunk, where the limit falls.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "area/entry_writer.h"
#include "filesbbs/entry_name.h"
#include "filesbbs/line_reader.h"
#include "fuzz_support.h"
#include "host/native.h"

namespace kavren {
namespace {

constexpr std::size_t chunk = std::size_t{64} * 1024;

struct Line {
  std::string text;
  bool ended;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Reading {
  std::vector<Line> lines;
  LineStyle style = LineStyle::crlf;
  friend bool operator==(const Reading&, const Reading&) = default;
};

// The file ends at its end or its first Ctrl-Z. The first line end decides the style: a CR
// (then a lone LF is text) or a lone LF (then CR, LF and CR LF all end lines); one LF after a
// CR belongs to it. A last line without its end counts only when it holds something.
Reading modelReading(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(static_cast<char>(ctrlZ)));
  Reading reading;
  bool styleKnown = false;
  std::string line;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const bool lineFeedEnds = !styleKnown || reading.style == LineStyle::lf;
    const std::size_t end = bytes.find_first_of(lineFeedEnds ? "\r\n" : "\r", at);
    line.append(bytes.substr(at, end - at));
    if (end == std::string_view::npos) break;
    const char c = bytes[end];
    at = end + 1;
    if (!styleKnown) {
      styleKnown = true;
      reading.style = c == '\r' ? LineStyle::crlf : LineStyle::lf;
    }
    if (c == '\r' && at < bytes.size() && bytes[at] == '\n') ++at;
    reading.lines.push_back({line, true});
    line.clear();
  }
  if (!line.empty()) reading.lines.push_back({line, false});
  return reading;
}

// What the reader gives within the limits: the lines of the file's first bytes, each cut.
Reading modelLimitedReading(std::string_view bytes, const LineLimits& limits) {
  Reading reading = modelReading(bytes.substr(0, limits.fileBytes));
  for (Line& line : reading.lines) line.text = line.text.substr(0, limits.lineLength);
  return reading;
}

Reading readLines(LineReader& reader) {
  FUZZ_CHECK(reader.status());
  Reading reading;
  std::string line;
  while (reader.next(line)) reading.lines.push_back({line, reader.lastLineEnded()});
  FUZZ_CHECK(reader.status());
  reading.style = reader.style();
  return reading;
}

// The name an entry line gives is its start (after an opening double quote, when it holds a
// blank), and reads back from the entry kavren would write for it.
void checkEntryName(std::string_view line) {
  const Text tested = cut(line, Text::limit);
  const std::optional<std::string_view> name = entryName(tested);
  if (!name) {
    FUZZ_CHECK(tested.empty() || tested[0] == ' ');
    return;
  }
  const bool quoted = tested[0] == '"' && name->data() == tested.view().data() + 1;
  FUZZ_CHECK(!name->empty() && tested.view().substr(quoted ? 1 : 0).starts_with(*name));
  FUZZ_CHECK(quoted || name->find(' ') == std::string_view::npos);
  const Text upper = upperCase(*name);
  if (!canBeListed(upper)) return;
  const std::string listed = listedName(upper);
  const Text written =
      cut((listed == upper.view() ? nameColumn(listed) : listed) + " [00] A new file", Text::limit);
  FUZZ_CHECK(entryName(written) == upper.view());
}

}  // namespace
}  // namespace kavren

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavren;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (size > 0 && data[0] >= 128) bytes.insert(0, chunk - (data[0] - 128), 'P');
  fuzz::writeInput("FILES.BBS", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());

  LineReader whole("D:\\FILES.BBS");
  const Reading read = readLines(whole);
  FUZZ_CHECK(read == modelReading(bytes));
  constexpr LineLimits descriptionLimits{Text::limit, chunk};
  LineReader limited(host::native::openForReading("D:\\FILES.BBS"), descriptionLimits);
  FUZZ_CHECK(readLines(limited) == modelLimitedReading(bytes, descriptionLimits));
  for (const Line& line : read.lines) checkEntryName(line.text);
  return 0;
}
