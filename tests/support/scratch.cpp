#include "support/scratch.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

namespace kavren::testing {

namespace fs = std::filesystem;

// Made with create_directory, which fails for a name that is taken: no two tests share one.
ScratchDir::ScratchDir() {
  // Seeded once per process; later directories go on along the same sequence.
  static std::mt19937_64 names{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("kavren-test-" + std::to_string(names() % 1000000000));
    // False means that the directory already exists, and the loop tries another name; other errors
    // throw at once.
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no scratch directory could be made");
}

ScratchDir::~ScratchDir() {
  // Outside a running test the info is null, and the directory is removed.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info != nullptr && info->result()->Failed()) {
    std::cerr << "scratch directory kept: " << path_ << "\n";
    return;
  }
  // The error_code overloads keep file system errors from throwing out of the destructor.
  std::error_code ignored;
  // Read-only files and directories must not stop the clean-up.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions through a symlink would alter its target, perhaps outside the tree. A
    // directory gets its rights before the iterator steps on, so it can then be entered.
    if (!it->is_symlink())
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string ScratchDir::operator/(const std::string& relative) const {
  return path_ + "/" + relative;
}

void makeDirectories(const std::string& path) {
  fs::create_directories(path);
}

std::map<std::string, std::string> snapshot(const std::string& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    const std::string path = entry.path().string();
    if (entry.is_symlink()) {
      entries[path] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      entries[path] = readFile(path);
    } else {
      entries[path] = "<directory>";
    }
  }
  return entries;
}

void writeFile(const std::string& path, const std::string& bytes) {
  // A bare file name has an empty parent, which create_directories would reject.
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file yields a marker text, so a comparison fails with a readable value instead of an
  // exception.
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool exists(const std::string& path) {
  std::error_code ignored;
  // Looks at the link itself, so a dangling symlink counts as present.
  return fs::exists(fs::symlink_status(path, ignored));
}

std::string kavrenExe() {
  return KAVREN_EXE;
}
std::string kavrenDosExe() {
  return KAVREN_DOS_EXE;
}

std::string executableName(std::size_t index) {
  // Written without the dash, because GoogleTest allows only letters, digits and underscores in
  // parameterized test names.
  return index == 0 ? "kavren" : "kavrenDos";
}

std::string numbered(std::string_view prefix, long number, std::string_view suffix) {
  std::string name(prefix);
  name += std::to_string(number);
  name += suffix;
  return name;
}

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const auto& line : lines) joined += line + "\r\n";
  return joined;
}

std::string nameColumn(const std::string& name) {
  // The test guards the unsigned subtraction, which would wrap to a huge count for a 13-character
  // name.
  return name + std::string(name.size() < 12 ? 12 - name.size() : 0, ' ');
}

std::string banner() {
  return crlfLines(
      {"", "Ombrelist V1.51 - keeps the FILES.BBS lists of the file areas", std::string(72, '-')});
}

std::string summaryLine(const RunCounts& counts) {
  const auto counted = [](int count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
  };
  return "Done: " + counted(counts.areas, "area", "areas") + ", " +
         counted(counts.entries, "new entry", "new entries") + ", " +
         std::to_string(counts.dropped) + " dropped, 0 TIC's and 0 DSC's deleted, " +
         counted(counts.passedOver, "area", "areas") + " passed over, " +
         counted(counts.errors, "error", "errors");
}

}  // namespace kavren::testing
