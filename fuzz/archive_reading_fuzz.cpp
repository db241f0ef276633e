// The built-in archive reader on any bytes as an archive: it must end, give nothing or at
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
  const auto member = kavren::host::readRootMember(kavren::fuzz::scratchRoot() + "/ARCHIVE",
                                                   "FILE_ID.DIZ", maxBytes);
  // Beyond the reading's budget it gives nothing, as for no member.
  FUZZ_CHECK(!member || !*member || (*member)->size() <= maxBytes);
  return 0;
}
