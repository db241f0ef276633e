#pragma once

// The run as the host sees it: its start and end, standard output, the environment and the
// program's own path. Nothing outside this folder makes a system call or knows which build it
// is in.

#include <string>
#include <string_view>

#include "base/text.h"

namespace kavren::host {

// Called once from main, before anything else: remembers how the program was invoked, reads
// the drive map, installs the build's Ctrl-C behaviour and the out-of-memory report.
void start(const char* argv0);

// Reports an internal failure (base/failure.h) in the build's format and ends the run with its
// code.
[[noreturn]] void runtimeFailure(int code);

// Standard output, buffered; `writeLine` ends the line with CR LF. A closed output fails
// quietly: the run goes on.
void write(std::string_view text);
void writeLine(std::string_view text);
// Writes out what standard output holds, so that a hang or a kill after it shows where the run
// stood.
void flushOutput();
// A line on standard error, LF-ended for the journal and cron's mail, after what standard
// output holds.
void writeErrorStream(std::string_view line);
// An error line of the run: on standard output as every line, and on standard error.
void writeErrorLine(std::string_view line);
// "Error : FILE cannot be DONE: REASON", the reason being the system's text for the number.
std::string cannotBeLine(std::string_view file, std::string_view done, int error);
// The same line with a reason of kavren's own, where no system error says why.
std::string cannotBeLine(std::string_view file, std::string_view done, std::string_view reason);

// The value of an environment variable, empty when absent (kavren ignores the name's case).
Text environment(std::string_view name);

// The program's path as invoked, made absolute, links not resolved.
Text ownPath();

}  // namespace kavren::host
