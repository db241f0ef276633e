#include "config/settings.h"

#include <cstdint>
#include <limits>

#include "base/path.h"
#include "config/token_reader.h"
#include "platform/build_rules.h"
#include "platform/runtime.h"

namespace kavren {

namespace {

// YES and USED move a kill mode; any other word leaves it.
void readKillMode(TokenReader& reader, KillMode& mode) {
  Text word = reader.readWord();
  if (word == "YES") mode = KillMode::yes;
  if (word == "USED") mode = KillMode::used;
}

// A flag only moves away from its default, and only for the one word that names the move.
void readFlagMove(TokenReader& reader, bool& flag, std::string_view moveWord, bool moved) {
  if (reader.readWord().view() == moveWord) flag = moved;
}

// A number of seconds, 0 included; anything else, a negative number too, leaves the value: a
// mistyped limit must not lift the limit.
void readSeconds(std::string_view text, std::uint32_t& seconds) {
  const std::int32_t number = convertNumber(text);
  const bool zero = number == 0 && text.find_first_not_of(" 0") == std::string_view::npos &&
                    text.find('0') != std::string_view::npos;
  if (number > 0 || zero) seconds = static_cast<std::uint32_t>(number);
}

// Reads the value of a key as its kind says; a word that is no key is dropped.
void readValue(const Text& word, TokenReader& reader, Settings& settings) {
  std::string_view key = word;
  if (key == "TICDIR") {
    settings.ticDir = reader.readLine(LineCase::upper);
  } else if (key == "DSCDIR") {
    settings.dscDir = reader.readLine(LineCase::upper);
  } else if (key == "AREALIST") {
    settings.areaList = completeListPath(reader.readLine(LineCase::upper));
  } else if (key == "ARCLIST") {
    settings.arcList = completeListPath(reader.readLine(LineCase::upper));
  } else if (key == "KILLTICS") {
    readKillMode(reader, settings.killTics);
  } else if (key == "KILLDSC") {
    readKillMode(reader, settings.killDsc);
  } else if (key == "LOGSKIPPED") {
    readFlagMove(reader, settings.logSkipped, "NO", false);
  } else if (key == "KILLMISSED") {
    readFlagMove(reader, settings.killMissed, "YES", true);
  } else if (key == "LOGMISSED") {
    readFlagMove(reader, settings.logMissed, "NO", false);
  } else if (key == "DOWNLOADCOUNTER") {
    settings.downloadCounter = reader.readWord();
  } else if (key == "DEFAULTDESCRIPTION") {
    settings.defaultDescription = reader.readLine(LineCase::asWritten);
  } else if (key == "MAXDESCRIPTIONLINES") {
    std::int32_t number = convertNumber(reader.readLine(LineCase::asWritten));
    std::int32_t stored = platform::storedMaxDescriptionLines(number);
    if (stored > 0) settings.maxDescriptionLines = stored;
  } else if (key == "ARCHIVERTIMEOUT") {
    readSeconds(reader.readLine(LineCase::asWritten), settings.archiverTimeout);
  }
}

// The digit's value in the base, or -1 when it is no digit of that base.
int digitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (upperCase(c) >= 'A' && upperCase(c) <= 'F') value = upperCase(c) - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

Settings defaultSettings(const Text& areaList, const Text& arcList) {
  Settings settings;
  settings.areaList = areaList;
  settings.arcList = arcList;
  settings.maxDescriptionLines = platform::defaultMaxDescriptionLines();
  return settings;
}

Settings readSettings(std::string_view path, Settings settings) {
  TokenReader reader(path);
  do {
    Text word = reader.readWord();
    if (word == ";") {
      reader.readLine(LineCase::upper);  // the rest of the line is a remark
    } else {
      readValue(word, reader, settings);
    }
  } while (reader.ok());
  return settings;
}

Text completeListPath(std::string_view path) {
  if (directoryLength(path) != 0) return Text(path);
  const Text own = platform::ownPath();
  return Text(own.view().substr(0, directoryLength(own))) + path;
}

std::int32_t convertNumber(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  bool negative = text[at] == '-';
  if (text[at] == '-' || text[at] == '+') ++at;
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  if (at == text.size()) return 0;
  // The magnitude may reach 2^31 only for a negative number.
  const std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + negative;
  std::int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    int digit = digitValue(text[at], base);
    if (digit < 0) return 0;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return 0;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace kavren
