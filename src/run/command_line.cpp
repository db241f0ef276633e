/*
 * Turns the program's arguments into a single request and builds the help and version texts. The
 * first argument alone chooses the mode; later ones are only checked for a leading dash. Nothing
 * is printed and the process is not ended here: the caller gets a value or a string and acts on
 * it.
 */
#include "run/command_line.h"

#include "run/version.h"

namespace kavren {

namespace {

// Options must match exactly: "--check=1", "-h" and a lone "-" are misuse, while "lists" or an
// empty argument means an ordinary run.
Request firstOption(std::string_view argument) {
  if (argument == "--help") return Request::usage;
  if (argument == "--version") return Request::version;
  if (argument == "--dry-run") return Request::preview;
  if (argument == "--check") return Request::check;
  return argument.starts_with('-') ? Request::misuse : Request::run;
}

}  // namespace

// Starts at 1 to skip the program's name; with no arguments the request stays a run. "--check
// lists" gives check, but "lists --check" and "--help --version" give misuse, because an option
// counts only in first place.
Request readCommandLine(int argc, const char* const argv[]) {
  Request request = Request::run;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    if (i == 1) {
      request = firstOption(argument);
    } else if (argument.starts_with('-')) {
      return Request::misuse;
    }
  }
  return request;
}

// The name appears twice, in the usage line and in the closing "man" command, so it should be one
// that suits both.
std::string usageText(std::string_view programName) {
  const std::string name(programName);
  return "Usage: " + name +
         " [--dry-run | --check | --help | --version]\n"
         "\n"
         "Brings the FILES.BBS lists of a board's file areas up to date: reports the\n"
         "listed files that are gone (and, if told to, drops their entries) and enters\n"
         "every new file with its description. It reads PATH.CFG (the settings),\n"
         "PATH.LST (the area list) and PATH.ARC (the archiver list), where PATH is the\n"
         "program's path as invoked, symbolic links not resolved: a link per board keeps\n"
         "each board's files beside it. The environment gives TEMP (the working\n"
         "directory), COMSPEC (the shell that runs the archivers; unset: /bin/sh) and the\n"
         "drive map (KAVREN_DRIVE_D=/srv/bbs).\n"
         "\n"
         "  --dry-run  print the lines a run would print, changing no list and deleting\n"
         "             no TIC or DSC file\n"
         "  --check    report mistakes in the set-up, one line each, and change nothing\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n"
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
