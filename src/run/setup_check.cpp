#include "run/setup_check.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "config/settings.h"
#include "config/board_lists.h"
#include "host/archive_reading.h"
#include "host/directory_listing.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/runtime.h"
#include "run/companions.h"

namespace kavren {

namespace {

class Report {
 public:
  void note(std::string_view line) { host::writeLine(line); }
  void mistake(std::string_view line) {
    host::writeLine("Error : " + std::string(line));
    mistakes_ = true;
  }
  bool anyMistake() const { return mistakes_; }

 private:
  bool mistakes_ = false;
};

// A path as a sysop finds it on disk; as kavren wrote it when it maps to no host path.
std::string shown(std::string_view path) {
  const std::string host = host::hostPath(path);
  return host.empty() ? std::string(path) : host;
}

// The start of a mistake found on one line of a companion file.
std::string atLine(std::string_view path, std::size_t number) {
  return shown(path) + " line " + std::to_string(number) + ": ";
}

bool fileAt(std::string_view path) {
  return !host::search(path, host::SearchMask::files).empty();
}

std::string withoutTrailingSeparator(std::string_view path) {
  if (path.size() > 1 && isSeparator(path.back())) path.remove_suffix(1);
  return std::string(path);
}

// Where a companion file was looked for, and whether it is there.
bool companionFound(Report& report, std::string_view title, const Text& path) {
  if (fileAt(path)) {
    report.note(std::string(title) + ": " + shown(path));
    return true;
  }
  report.note(std::string(title) + " " + shown(path) + " not found");
  return false;
}

Settings checkSettings(Report& report, const CompanionFiles& companions) {
  Settings defaults = defaultSettings(companions.areaList, companions.arcList);
  if (!companionFound(report, "Settings file", companions.settings)) return defaults;
  std::vector<SettingsMistake> mistakes;
  Settings settings = readSettings(companions.settings, defaults, &mistakes);
  for (const SettingsMistake& mistake : mistakes) {
    report.mistake(atLine(companions.settings, mistake.line) + mistake.what);
  }
  return settings;
}

void checkAreaList(Report& report, const Settings& settings) {
  const std::optional<std::vector<ListLine>> unnamed = areasNamingNoDirectory(settings.areaList);
  if (!unnamed) {
    report.mistake("area list " + shown(settings.areaList) + " not found: a run ends at once");
    return;
  }
  report.note("Area list: " + shown(settings.areaList));
  for (const ListLine& line : *unnamed) {
    report.mistake(atLine(settings.areaList, line.number) + line.text.str() +
                   " names no directory");
  }
}

// The archivers run through COMSPEC, each the first word of its command; the built-in reader
// needs neither.
void checkArchivers(Report& report, const Settings& settings) {
  const std::optional<std::vector<ListLine>> commands = archiverCommands(settings.arcList);
  if (!commands) {
    report.mistake("archiver list " + shown(settings.arcList) + " not found: no archiver runs");
    return;
  }
  report.note("Archiver list: " + shown(settings.arcList));
  bool runsPrograms = false;
  for (const ListLine& line : *commands) {
    const auto where = [&] { return atLine(settings.arcList, line.number); };
    if (namesBuiltInReader(line.text)) {
      if (!host::archiveReaderBuilt()) {
        report.mistake(where() + "no built-in archive reader in this build");
      }
      continue;
    }
    runsPrograms = true;
    const std::string program(commandProgram(line.text));
    if (!host::programFound(program)) report.mistake(where() + program + " not found on PATH");
  }
  if (!runsPrograms) return;
  const Text interpreter = host::commandInterpreter();
  if (interpreter.empty()) {
    report.mistake("COMSPEC not set: no archiver can start");
  } else if (!fileAt(interpreter)) {
    report.mistake("COMSPEC " + interpreter.str() + " not found: no archiver can start");
  } else if (host::environment("COMSPEC").empty()) {
    report.note("COMSPEC not set: the archivers run with " + shown(interpreter));
  } else {
    report.note("COMSPEC: " + shown(interpreter));
  }
}

// A directory the run reads or works in, named by `key`: the setting, or the variable whose
// value `value` is.
void checkDirectory(Report& report, std::string_view key, const Text& directory,
                    std::string_view value) {
  const std::string host = host::hostPath(directory);
  if (host::directoryAt(withoutTrailingSeparator(host))) {
    report.note(std::string(key) + ": " + host);
  } else {
    report.mistake(std::string(key) + " " + std::string(value) + " not found");
  }
}

void checkSetting(Report& report, std::string_view key, const Text& directory) {
  if (!directory.empty()) checkDirectory(report, key, directory, directory);
}

void checkEnvironment(Report& report) {
  const Text temp = host::environment("TEMP");
  if (temp.empty()) {
    report.note("TEMP not set: the archivers work in the directory the run starts in");
  } else {
    checkDirectory(report, "TEMP", temp, temp);
  }
  bool mapped = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = "KAVREN_DRIVE_" + std::string(1, letter);
    const Text root = host::environment(variable);
    if (root.empty()) continue;
    mapped = true;
    checkDirectory(report, variable, Text(std::string(1, letter) + ":\\"), root);
  }
  if (!mapped) report.note("Drive map: none, drive C: is the host's root");
}

}  // namespace

int checkSetup() {
  Report report;
  const Text own = host::ownPath();
  report.note("Companion files looked for beside " + own.str() +
              " (a link to the program per board reads the files beside the link)");
  const CompanionFiles companions = companionFiles(own);
  const Settings settings = checkSettings(report, companions);
  checkAreaList(report, settings);
  checkArchivers(report, settings);
  checkSetting(report, "TICDIR", settings.ticDir);
  checkSetting(report, "DSCDIR", settings.dscDir);
  checkEnvironment(report);
  return report.anyMistake() ? 1 : 0;
}

}  // namespace kavren
