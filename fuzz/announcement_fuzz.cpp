// The TIC and DSC readers: the input is the one TIC file of TICDIR and the one DSC file of the
// DSC tree, and each gives exactly one record of the announced file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "intake/dsc_reader.h"
#include "intake/tic_reader.h"

namespace kavren {
namespace {

const DescriptionRecord& onlyRecord(const DescriptionList& list) {
  FUZZ_CHECK(list.count() == 1);
  return list.begin()->second;
}

void checkRecord(const DescriptionRecord& record, std::string_view sourceName) {
  FUZZ_CHECK(record.sourceName.view() == sourceName && !record.sourceNameCut && !record.used);
  FUZZ_CHECK(record.fileName.size() <= 12 && !fuzz::holdsLowerCase(record.fileName));
  // A line ends at a CR or an LF, so a description line holds neither.
  for (const Text& line : record.description) {
    FUZZ_CHECK(!line.empty() && line.view().find_first_of("\r\n") == std::string_view::npos);
  }
}

void checkTic() {
  DescriptionList tics;
  scanTicDirectory("D:\\TIC", tics);
  const DescriptionRecord& record = onlyRecord(tics);
  checkRecord(record, "INPUT.TIC");
  // A file name is one word: it holds no separator.
  FUZZ_CHECK(record.fileName.view().find_first_of(std::string_view("\t\n\r ,:", 6)) ==
             std::string_view::npos);
}

void checkDsc() {
  DescriptionList dscs;
  scanDscTree("D:\\DSC", dscs);
  const DescriptionRecord& record = onlyRecord(dscs);
  checkRecord(record, "INPUT.DSC");
  // The subject, a value without trailing blanks.
  FUZZ_CHECK(record.description.size() <= 1);
  FUZZ_CHECK(record.description.empty() || !record.description.front().view().ends_with(' '));
  // The last component of the OUT FILE path.
  FUZZ_CHECK(record.fileName.view().find_first_of("\\/:") == std::string_view::npos);
}

}  // namespace
}  // namespace kavren

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared =
      (kavren::fuzz::makeDirectory("TIC"), kavren::fuzz::makeDirectory("DSC"), true);
  (void)prepared;
  kavren::fuzz::writeInput("TIC/INPUT.TIC", data, size);
  kavren::fuzz::writeInput("DSC/INPUT.DSC", data, size);
  kavren::checkTic();
  kavren::checkDsc();
  return 0;
}
