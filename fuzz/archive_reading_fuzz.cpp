// The in-process archive reader on any bytes as an archive: it must end, give nothing or at
// most the bytes asked for, and crash on none.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "host/archive_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t maxBytes = 4096;
  kavren::fuzz::writeInput("ARCHIVE", data, size);
  const std::optional<std::string> member = kavren::host::readRootMember(
      kavren::fuzz::scratchRoot() + "/ARCHIVE", "FILE_ID.DIZ", maxBytes);
  FUZZ_CHECK(!member || member->size() <= maxBytes);
  return 0;
}
