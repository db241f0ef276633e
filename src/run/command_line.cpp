/*
 * Turns the program's arguments into one CommandLine and builds the help and version texts.
 * Arguments are read left to right: --config supplies the settings file, and any other argument
 * must match the option table, which gives the request. At most one request and one settings file
 * are accepted. The first mistake ends the reading and comes back as a misuse request with its
 * message, so nothing is printed here.
 */
#include "run/command_line.h"

#include <optional>
#include <utility>

#include "run/version.h"

namespace kavren {

namespace {

struct Option {
  std::string_view name;
  std::string_view shortName;  // empty for none
  Request request;
};

constexpr Option requestOptions[] = {
    {"--dry-run", "-n", Request::preview},
    {"--check", "", Request::check},
    {"--help", "-h", Request::usage},
    {"--version", "-V", Request::version},
};

std::optional<Request> requestNamed(std::string_view argument) {
  for (const Option& option : requestOptions) {
    // Without the test for an empty short name, an empty argument would match --check, which has
    // none.
    if (argument == option.name || (!option.shortName.empty() && argument == option.shortName)) {
      return option.request;
    }
  }
  return std::nullopt;
}

constexpr std::string_view configOption = "--config";

// Options read before the mistake are not carried over; the result holds only the request and the
// message.
CommandLine misuse(std::string mistake) {
  return {Request::misuse, {}, std::move(mistake)};
}

}  // namespace

CommandLine readCommandLine(int argc, const char* const argv[]) {
  CommandLine line;
  std::string_view requestedBy;  // the argument that chose the request
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    // The '=' is part of the prefix, so "--configs" falls through and is reported as unknown.
    if (argument == configOption || argument.starts_with("--config=")) {
      std::string_view file;
      if (argument != configOption) {
        // Skips the eight characters of "--config" and the '=': "--config=a.cfg" leaves "a.cfg",
        // and "--config=" leaves an empty name, refused below.
        file = argument.substr(configOption.size() + 1);
      } else if (i + 1 < argc && argv[i + 1] != nullptr) {
        // The next argument is taken whatever it looks like, so "--config --check" names a file
        // "--check". When --config comes last, the name stays empty.
        file = argv[++i];
      }
      // Tested before the empty name, so "--config a --config" is reported as given twice.
      if (!line.settingsFile.empty()) return misuse("--config given twice");
      if (file.empty()) return misuse("--config needs a file name");
      line.settingsFile = file;
      continue;
    }
    const std::optional<Request> request = requestNamed(argument);
    if (!request) return misuse("unknown argument '" + std::string(argument) + "'");
    // Repeating a request is refused as well: "-n -n" and "--dry-run -n" both end here. The
    // message quotes both arguments as they were typed.
    if (!requestedBy.empty()) {
      return misuse(std::string(requestedBy) + " and " + std::string(argument) +
                    " cannot go together");
    }
    requestedBy = argument;
    line.request = *request;
  }
  return line;
}

// The program name goes in twice, in the usage line and in the closing man command, so both follow
// the name the caller passes.
std::string usageText(std::string_view programName) {
  const std::string name(programName);
  return "Usage: " + name +
         " [--config FILE] [--dry-run | --check | --help | --version]\n"
         "\n"
         "Brings the FILES.BBS lists of a board's file areas up to date: reports the\n"
         "listed files that are gone (and, if told to, drops their entries) and enters\n"
         "every new file with its description. It reads the settings, the area list and\n"
         "the archiver list: with --config FILE, FILE and the NAME.lst and NAME.arc beside\n"
         "it, where NAME is FILE's name without its extension; without it PATH.CFG,\n"
         "PATH.LST and PATH.ARC, where PATH is the program's path as invoked, symbolic\n"
         "links not resolved: a link per board keeps each board's files beside it. The\n"
         "environment gives TEMP (the working directory), COMSPEC (the shell that runs the\n"
         "archivers; unset: /bin/sh) and the drive map (KAVREN_DRIVE_D=/srv/bbs).\n"
         "\n"
         "      --config FILE  read the settings from FILE (also --config=FILE)\n"
         "  -n, --dry-run      print the lines a run would print, changing no list and\n"
         "                     deleting no TIC or DSC file\n"
         "      --check        report mistakes in the set-up, as the user running it meets\n"
         "                     them, one line each, and change nothing\n"
         "  -h, --help         print this text and exit\n"
         "  -V, --version      print the version and exit\n"
         "\n"
         "Exit status: 0 all done, 1 the run ended early, 2 a command line not understood,\n"
         "3 the run went through but something could not be done. More in the manual:\n"
         "man " +
         name + "\n";
}

std::string versionText(std::string_view programName) {
  return std::string(programName) + " " + std::string(version) + "\n";
}

}  // namespace kavren
