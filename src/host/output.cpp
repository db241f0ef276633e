// Standard output as every host gives it: gathered for large writes (line by line to a
// terminal), and written out before every end of the run; the run's error lines, once where
// both streams lead to one file, and with the journal's priority prefix where it reads them.

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/build.h"
#include "host/native.h"
#include "host/runtime.h"

namespace kavren::host {

namespace {

std::string output;
bool outputToTerminal = false;
bool atLineStart = true;
native::StandardStreams streams;
// Standard output carries a line per file of every area: it goes out in large writes.
constexpr std::size_t outputChunk = std::size_t{64} * 1024;

// U+0080 to U+009F in UTF-8: a terminal that reads UTF-8 takes U+009B for the start of a
// control sequence. A lone byte of 80 to 9F is a letter in the DOS code pages and stays.
bool startsC1Control(std::string_view text, std::size_t at) {
  if (at + 1 >= text.size() || static_cast<unsigned char>(text[at]) != 0xC2) return false;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  return next >= 0x80 && next <= 0x9F;
}

// Names and descriptions come from outside: a control character in one must not reach the
// sysop's terminal, log or mail, where an escape sequence could rewrite what the screen shows.
void appendShown(std::string& to, std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (startsC1Control(text, at)) {
      to.push_back('?');
      ++at;
    } else {
      to.push_back(byte < ' ' || byte == 127 ? '?' : text[at]);
    }
  }
}

// The journal takes a line's priority from a prefix: 3 is an error, 6 information. Every line
// of standard output has its own, so that no name at the start of a line can pass for one.
constexpr std::string_view errorPriority = "<3>";
constexpr std::string_view infoPriority = "<6>";

void queueOutput(std::string_view text, std::string_view end) {
  native::checkInterrupt();
  if (atLineStart && streams.outputJournal) output.append(infoPriority);
  appendShown(output, text);
  output.append(end);
  atLineStart = !end.empty();
  if (outputToTerminal || output.size() >= outputChunk) native::flushOutput();
}

}  // namespace

namespace native {

void flushOutput() {
  writeAll(1, output);
  output.clear();
}

void startOutput(bool toTerminal) {
  outputToTerminal = toTerminal;
  streams = standardStreams();
  static bool flushAtExit = std::atexit(flushOutput) == 0;
  (void)flushAtExit;
}

}  // namespace native

[[gnu::noinline]] void runtimeFailure(int code) {
  auto address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  native::flushOutput();
  const int descriptor = build::failureReportDescriptor();
  const bool journal = descriptor == 2 ? streams.errorJournal : streams.outputJournal;
  native::writeAll(descriptor, std::string(journal ? errorPriority : std::string_view()) +
                                   build::failureReport(code, address));
  std::_Exit(code);
}

void write(std::string_view text) {
  queueOutput(text, {});
}
void writeLine(std::string_view text) {
  queueOutput(text, "\r\n");
}

void flushOutput() {
  native::flushOutput();
}

void writeErrorStream(std::string_view line) {
  native::flushOutput();
  std::string shown(streams.errorJournal ? errorPriority : std::string_view());
  appendShown(shown, line);
  native::writeAll(2, shown + "\n");
}

void writeErrorLine(std::string_view line) {
  if (streams.sameFile && streams.errorJournal) return writeErrorStream(line);
  writeLine(line);
  if (!streams.sameFile) writeErrorStream(line);
}

std::string cannotBeLine(std::string_view file, std::string_view done, int error) {
  return cannotBeLine(file, done, std::string_view(std::strerror(error)));
}

std::string cannotBeLine(std::string_view file, std::string_view done, std::string_view reason) {
  return "Error : " + std::string(file) + " cannot be " + std::string(done) + ": " +
         std::string(reason);
}

}  // namespace kavren::host
