#pragma once

// What every fuzz target shares: a scratch directory of its own process, mapped as drive D and
// made kavren's current drive, into which each input is written as a file before it is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavren::fuzz {

// Ends the run as a crash, which the fuzzer records with the input that caused it.
[[noreturn]] void fail(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition) \
  ((condition) ? void(0) : ::kavren::fuzz::fail(#condition, __FILE__, __LINE__))

// The scratch directory as the host spells it: created and mapped as drive D before the first
// input, removed when the process ends. Drive C is mapped to its subdirectory C, so that no drive
// leads outside the scratch directory.
const std::string& scratchRoot();

// Writes the bytes to the file below the scratch directory (relative host path).
void writeInput(const std::string& relativePath, const std::uint8_t* data, std::size_t size);
void makeDirectory(const std::string& relativePath);

// Whether the target runs against the kavren-dos build (8.3 names, 16-bit counts).
bool dosBuild();

// Letter case as kavren folds it: a to z only.
bool holdsLowerCase(std::string_view text);

}  // namespace kavren::fuzz
