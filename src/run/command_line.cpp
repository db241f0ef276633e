#include "run/command_line.h"

#include "platform/build_rules.h"
#include "run/version.h"

namespace kavren {

std::optional<std::string> requestedText(int argc, const char* const argv[]) {
  if (argc < 2 || argv[1] == nullptr) return std::nullopt;
  const std::string_view first = argv[1];
  if (first == "--help") return usageText(platform::programName());
  if (first == "--version") return versionText(platform::programName());
  return std::nullopt;
}

std::string usageText(std::string_view programName) {
  const std::string name(programName);
  return "Usage: " + name +
         " [--help | --version]\n"
         "\n"
         "Brings the FILES.BBS lists of a board's file areas up to date: reports the\n"
         "listed files that are gone (and, if told to, drops their entries) and enters\n"
         "every new file with its description. A run reads no arguments. It reads\n"
         "PATH.CFG (the settings), PATH.LST (the area list) and PATH.ARC (the archiver\n"
         "list), where PATH is the program's path as invoked, symbolic links not\n"
         "resolved: a link per board keeps each board's files beside it. The\n"
         "environment gives TEMP (the working directory), COMSPEC (the shell that runs\n"
         "the archivers, /bin/sh) and the drive map (KAVREN_DRIVE_D=/srv/bbs).\n"
         "\n"
         "  --help     print this text and exit\n"
         "  --version  print the version and exit\n"
         "\n"
         "Any other command line is ignored. More in the manual: man " +
         name + "\n";
}

std::string versionText(std::string_view programName) {
  return std::string(programName) + " " + std::string(version) + "\n";
}

}  // namespace kavren
