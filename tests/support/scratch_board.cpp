#include "support/scratch_board.h"

#include <filesystem>
#include <utility>

#include "base/text.h"

namespace kavren::testing {

ScratchBoard::ScratchBoard(BoardLayout layout) : layout_(std::move(layout)) {
  makeDirectories(*this / "");
  makeDirectories(start());
  std::filesystem::create_symlink(layout_.executable, link());
}

std::string ScratchBoard::operator/(const std::string& relative) const {
  return layout_.board.empty() ? scratch_ / relative : scratch_ / (layout_.board + "/" + relative);
}

std::string ScratchBoard::path(const std::string& relative) const {
  return relative.empty() ? scratch_.path() : scratch_ / relative;
}

std::string ScratchBoard::shown(const std::string& name) const {
  return "Processing directory " + upperCase(area(name)).str();
}

void ScratchBoard::writeSettings(const std::string& bytes) const {
  writeFile(*this / "kavren.CFG", bytes);
}

void ScratchBoard::writeAreaList(const std::string& bytes) const {
  writeFile(*this / "kavren.LST", bytes);
}

void ScratchBoard::writeArchivers(const std::string& bytes) const {
  writeFile(*this / "kavren.ARC", bytes);
}

void ScratchBoard::listAreas(const std::vector<std::string>& names) const {
  std::string list;
  for (const auto& name : names) {
    makeDirectories(area(name));
    list += area(name) + "\r\n";
  }
  writeAreaList(list);
}

void ScratchBoard::linkTo(const std::string& executable) const {
  std::filesystem::remove(link());
  std::filesystem::create_symlink(executable, link());
}

// Fills in what the options leave open, and gives the program to start.
std::string ScratchBoard::prepare(const std::string& program, RunOptions& options) const {
  if (options.workingDirectory.empty()) options.workingDirectory = start();
  options.environment.try_emplace("COMSPEC", "/bin/sh");
  if (options.argv0.empty()) options.argv0 = program;
  if (layout_.timeLimit == 0) return program;
  options.arguments.insert(options.arguments.begin(),
                           {std::to_string(layout_.timeLimit), options.argv0});
  options.argv0 = "timeout";
  return "/usr/bin/timeout";
}

RunResult ScratchBoard::run(RunOptions options) const {
  const std::string program = prepare(link(), options);
  return testing::run(program, options);
}

RunResult ScratchBoard::runScript(const std::string& script, RunOptions options) const {
  options.arguments.insert(options.arguments.begin(), {"-c", script, link()});
  const std::string program = prepare("/bin/sh", options);
  return testing::run(program, options);
}

int ScratchBoard::launch(RunOptions options, const std::string& output) const {
  const std::string program = prepare(link(), options);
  return testing::launch(program, options, output);
}

}  // namespace kavren::testing
