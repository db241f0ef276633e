#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "host/build_rules.h"
#include "host/posix/posix_host.h"

namespace kavren::fuzz {

namespace fs = std::filesystem;

namespace {

void removeScratch() {
  std::error_code ignored;
  fs::remove_all(scratchRoot(), ignored);
}

std::string createScratch() {
  std::string pattern = (fs::temp_directory_path() / "kavren-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // The drive map and the confinement checks compare against the path without links.
  std::string root = fs::canonical(pattern).string();
  fs::create_directory(root + "/C");
  setenv("KAVREN_DRIVE_C", (root + "/C").c_str(), 1);
  setenv("KAVREN_DRIVE_D", root.c_str(), 1);
  // The drive map places kavren at the process's directory; kavren resolves every path from
  // it, so the process may go back and libFuzzer's relative paths stay valid.
  const fs::path started = fs::current_path();
  fs::current_path(root);
  host::native::readDriveMap();
  fs::current_path(started);
  return root;
}

}  // namespace

void fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

const std::string& scratchRoot() {
  static const std::string root = createScratch();
  static const bool removedAtExit = std::atexit(removeScratch) == 0;
  (void)removedAtExit;
  return root;
}

void writeInput(const std::string& relativePath, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(scratchRoot() + "/" + relativePath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write the input");
}

void makeDirectory(const std::string& relativePath) {
  fs::create_directories(scratchRoot() + "/" + relativePath);
}

bool dosBuild() {
  return host::defaultMaxDescriptionLines() == std::numeric_limits<std::int16_t>::max();
}

bool holdsLowerCase(std::string_view text) {
  return text.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string_view::npos;
}

}  // namespace kavren::fuzz

// Before the first input: every path a target reads must already lead into the scratch drives.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kavren::fuzz::scratchRoot();
  return 0;
}
