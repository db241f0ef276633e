#include "run/setup_check.h"

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/path.h"
#include "base/result.h"
#include "config/board_lists.h"
#include "config/settings.h"
#include "host/access.h"
#include "host/archive_reading.h"
#include "host/directory_listing.h"
#include "host/paths.h"
#include "host/process.h"
#include "host/reading.h"
#include "host/runtime.h"
#include "run/failure_line.h"

namespace kavren {

namespace {

class Report {
 public:
  void note(std::string_view line) { host::writeLine(line); }
  void mistake(std::string_view line) { failed("Error : " + std::string(line)); }
  // A mistake in a line of its own, "Error : " included.
  void failed(std::string_view errorLine) {
    host::writeLine(errorLine);
    mistakes_ = true;
  }
  bool anyMistake() const { return mistakes_; }

 private:
  bool mistakes_ = false;
};

std::string withoutTrailingSeparator(std::string_view path) {
  // Takes off one separator at most: "/tmp/" becomes "/tmp", while a path of one character stays,
  // as the root "/" would otherwise become empty.
  if (path.size() > 1 && isSeparator(path.back())) path.remove_suffix(1);
  return std::string(path);
}

// The line for a file or directory, named by `what`, that the running user cannot `done`.
void cannotBe(Report& report, std::string_view what, const Text& path, std::string_view done,
              const Failure& failure) {
  report.failed(
      host::cannotBeLine(std::string(what) + " " + host::shownPath(path), done, failure.error));
}

// The run reads a companion file only when it is a regular file: a FIFO or a device, also one a
// link leads to, would stall it or never end.
bool notRegular(const Failure& failure) {
  return failure.error == EINVAL;
}

// Where the settings file was looked for, and whether the running user can read it: a run
// that cannot takes every default, as for a missing one.
bool settingsFound(Report& report, const Text& path) {
  Done readable = host::mayUse(path, host::Use::read);
  if (readable) readable = host::ByteStream(path).status();
  if (readable) {
    report.note("Settings file: " + host::shownPath(path));
  } else if (readable.failure().error == ENOENT) {
    report.note("Settings file " + host::shownPath(path) + " not found");
  } else if (notRegular(readable.failure())) {
    report.failed(host::cannotBeLine("settings file " + host::shownPath(path), "read",
                                     "it is not a regular file"));
  } else {
    cannotBe(report, "settings file", path, "read", readable.failure());
  }
  return static_cast<bool>(readable);
}

// Why the run cannot read a list: it is missing or unreadable, or no regular file.
std::string unread(const Failure& failure) {
  return notRegular(failure) ? " is not a regular file" : " not found";
}

Settings checkSettings(Report& report, const CompanionFiles& companions) {
  Settings defaults = defaultSettings(companions.areaList, companions.arcList);
  if (!settingsFound(report, companions.settings)) return defaults;
  std::vector<SettingsMistake> mistakes;
  Settings settings = readSettings(companions.settings, defaults, &mistakes);
  for (const SettingsMistake& mistake : mistakes) {
    report.mistake(atLine(companions.settings, mistake.line) + mistake.what);
  }
  return settings;
}

void checkWritable(Report& report, std::string_view what, const Text& path) {
  if (const Done writable = host::mayUse(path, host::Use::write); !writable) {
    cannotBe(report, what, path, "written", writable.failure());
  }
}

// The run appends to the area's list, or makes it when it is missing; a KILLMISSED rewrite
// makes a temporary list beside it.
void checkAreaWrites(Report& report, const Text& area, bool rewrites) {
  const Text list = joinPath(area, "FILES.BBS");
  const Done listWritable = host::mayUse(list, host::Use::write);
  const bool listMissing = !listWritable && listWritable.failure().error == ENOENT;
  if (!listWritable && !listMissing) {
    cannotBe(report, "list", list, "written", listWritable.failure());
  }
  if (listMissing || rewrites) checkWritable(report, "area", area);
}

void checkAreaList(Report& report, const Settings& settings) {
  const Result<std::vector<AreaLine>> lines = areaLines(settings.areaList);
  if (!lines) {
    report.mistake("area list " + host::shownPath(settings.areaList) + unread(lines.failure()) +
                   ": a run ends at once");
    return;
  }
  report.note("Area list: " + host::shownPath(settings.areaList));
  AreaList checked;  // a path listed twice is one area
  for (const AreaLine& line : *lines) {
    // A plain file is taken for an area whose list the run then cannot make.
    if (!host::directoryAt(line.area)) {
      report.mistake(atLine(settings.areaList, line.line.number) + line.line.text.str() +
                     " names no directory");
    } else if (checked.insert(line.area, NoValue{})) {
      checkAreaWrites(report, line.area, settings.killMissed);
    }
  }
}

// The archivers run through COMSPEC, each the first word of its command; the built-in reader
// needs neither.
void checkArchivers(Report& report, const Settings& settings) {
  const Result<std::vector<ListLine>> commands = archiverCommands(settings.arcList);
  if (!commands) {
    report.mistake("archiver list " + host::shownPath(settings.arcList) +
                   unread(commands.failure()) + ": no archiver runs");
    return;
  }
  report.note("Archiver list: " + host::shownPath(settings.arcList));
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
    return;
  }
  const Done runnable = host::mayUse(interpreter, host::Use::run);
  if (!runnable && runnable.failure().error == ENOENT) {
    report.mistake("COMSPEC " + interpreter.str() + " not found: no archiver can start");
  } else if (!runnable) {
    cannotBe(report, "COMSPEC", interpreter, "run", runnable.failure());
  } else if (host::environment("COMSPEC").empty()) {
    report.note("COMSPEC not set: the archivers run with " + host::shownPath(interpreter));
  } else {
    report.note("COMSPEC: " + host::shownPath(interpreter));
  }
}

// A directory the run reads or works in, named by `key`: the setting, or the variable whose
// value `value` is; `written` when the run makes or deletes files in it.
void checkDirectory(Report& report, std::string_view key, const Text& directory,
                    std::string_view value, bool written) {
  const std::string host = host::hostPath(directory);
  if (!host::directoryAt(withoutTrailingSeparator(host))) {
    report.mistake(std::string(key) + " " + std::string(value) + " not found");
    return;
  }
  report.note(std::string(key) + ": " + host);
  if (written) checkWritable(report, key, directory);
}

// The directory of a kind of announcement, which the clean-up deletes from under `kill`.
void checkSetting(Report& report, std::string_view key, const Text& directory, KillMode kill) {
  if (!directory.empty()) checkDirectory(report, key, directory, directory, deletes(kill));
}

void checkEnvironment(Report& report) {
  const Text temp = host::environment("TEMP");
  if (temp.empty()) {
    report.note("TEMP not set: the archivers work in the directory the run starts in");
  } else {
    checkDirectory(report, "TEMP", temp, temp, true);
  }
  bool mapped = false;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = "KAVREN_DRIVE_" + std::string(1, letter);
    const Text root = host::environment(variable);
    if (root.empty()) continue;
    mapped = true;
    checkDirectory(report, variable, Text(std::string(1, letter) + ":\\"), root, false);
  }
  if (!mapped) report.note("Drive map: none, drive C: is the host's root");
}

}  // namespace

int checkSetup(const CompanionFiles& companions) {
  Report report;
  if (companions.namedBy == NamedBy::program) {
    report.note("Companion files looked for beside " + host::ownPath().str() +
                " (a link to the program per board reads the files beside the link)");
  } else {
    report.note(
        "Settings file named by --config; the lists are looked for beside it under its "
        "name");
  }
  const Settings settings = checkSettings(report, companions);
  checkAreaList(report, settings);
  checkArchivers(report, settings);
  checkSetting(report, "TICDIR", settings.ticDir, settings.killTics);
  checkSetting(report, "DSCDIR", settings.dscDir, settings.killDsc);
  checkEnvironment(report);
  return report.anyMistake() ? 1 : 0;
}

}  // namespace kavren
