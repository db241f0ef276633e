// The token reader under the settings, the area list and the archiver list: the same bytes
// are read as each of the three. The area list only searches: a fuzzed area names directories
// to look at, never ones to change.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/shortfalls.h"
#include "config/board_lists.h"
#include "config/settings.h"
#include "config/token_reader.h"
#include "fuzz_support.h"

namespace kavren {
namespace {

constexpr std::string_view inputPath = "D:\\INPUT.CFG";
constexpr std::string_view separators = std::string_view("\t\n\r ,:", 6);

bool holdsSeparator(std::string_view text) {
  return text.find_first_of(separators) != std::string_view::npos;
}

// The words as the reader must give them: each run of non-separators, upper-cased and cut to
// 255, and the NUL word when the bytes end in a separator (or there are none).
std::vector<std::string> expectedWords(std::string_view bytes) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (true) {
    at = bytes.find_first_not_of(separators, at);
    if (at == std::string_view::npos) {
      words.emplace_back(1, '\0');
      return words;
    }
    std::size_t end = bytes.find_first_of(separators, at);
    std::string_view run = bytes.substr(at, end == std::string_view::npos ? end : end - at);
    words.emplace_back(upperCase(run).str());
    if (end == std::string_view::npos) return words;
    at = end;
  }
}

void checkWords(std::string_view bytes) {
  const std::vector<std::string> expected = expectedWords(bytes);
  TokenReader reader(inputPath);
  FUZZ_CHECK(static_cast<bool>(reader.status()));
  std::vector<std::string> words;
  do {
    words.push_back(reader.readWord().str());
    FUZZ_CHECK(words.size() <= expected.size());
  } while (!reader.ended());
  FUZZ_CHECK(words == expected);
}

// A value read by readLine: no line end in it and no blank at its end.
void checkLine(std::string_view line) {
  FUZZ_CHECK(line.find('\r') == std::string_view::npos);
  FUZZ_CHECK(!line.ends_with(' '));
}

void checkSettings(const Settings& settings) {
  for (const Text* upper : {&settings.ticDir, &settings.dscDir, &settings.areaList,
                            &settings.arcList, &settings.downloadCounter}) {
    FUZZ_CHECK(!fuzz::holdsLowerCase(*upper));
    FUZZ_CHECK(upper->size() <= Text::limit);
  }
  FUZZ_CHECK(!settings.downloadCounter.empty());
  FUZZ_CHECK(!holdsSeparator(settings.downloadCounter));
  checkLine(settings.ticDir);
  checkLine(settings.defaultDescription);
  FUZZ_CHECK(settings.maxDescriptionLines > 0);
}

void checkLists(const AreaList& areas, const ArchiverList& archivers) {
  for (const auto& [area, unused] : areas) {
    FUZZ_CHECK(!area.empty());
    FUZZ_CHECK(area.view().find('*') == std::string_view::npos);
    FUZZ_CHECK(!fuzz::holdsLowerCase(area));
    FUZZ_CHECK(area.view().find('\r') == std::string_view::npos);
  }
  for (const ArchiverRecord& archiver : archivers) {
    FUZZ_CHECK(!archiver.extension.empty() && archiver.extension.size() <= 3);
    FUZZ_CHECK(!fuzz::holdsLowerCase(archiver.extension));
    FUZZ_CHECK(!holdsSeparator(archiver.extension));
    checkLine(archiver.command);
  }
}

}  // namespace
}  // namespace kavren

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kavren;
  fuzz::writeInput("INPUT.CFG", data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkWords(bytes);

  Settings settings = defaultSettings("D:\\KAVREN.LST", "D:\\KAVREN.ARC");
  settings = readSettings(inputPath, settings);
  checkSettings(settings);

  // The lists are read from the input itself: a missing area list would end the run.
  Settings lists = settings;
  lists.areaList = inputPath;
  lists.arcList = inputPath;
  AreaList areas;
  ArchiverList archivers;
  Shortfalls shortfalls;  // an area line naming nothing is one: the fuzzer's paths name nothing
  static_cast<void>(loadLists(lists, areas, archivers, shortfalls));
  checkLists(areas, archivers);
  FUZZ_CHECK(archivers.count() >= 1);
  return 0;
}
