/*
 * Checks how the bytes of a settings file change a set of defaults, and how number texts are
 * converted. Most tests go through readFrom(), which writes the bytes to a scratch file and reads
 * it on top of defaults(). The result is compared as a whole with defaults that carry the expected
 * changes, so a setting that moves unasked fails the test as well. The cases also fix how the
 * reader goes wrong-side up: misplaced values, binary bytes, huge files and files that cannot be
 * read.
 */
#include "config/settings.h"

#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/scratch.h"

namespace kavren {
namespace {

using testing::ScratchDir;

// Both the reader and the expected values start from this, so a difference between them comes from
// the file alone.
Settings defaults() {
  return defaultSettings("D:\\BBS\\KAVREN.LST", "D:\\BBS\\KAVREN.ARC");
}

// The file is overwritten on each call, so one scratch directory serves a whole table of cases.
Settings readFrom(const ScratchDir& scratch, const std::string& bytes) {
  testing::writeFile(scratch / "kavren.CFG", bytes);
  return readSettings(scratch / "kavren.CFG", defaults());
}

// The other tests take their defaults from defaultSettings() itself and would follow a changed
// default without noticing. Here the values are written out.
TEST(Settings, DefaultsAreTheDocumentedOnes) {
  Settings settings = defaults();
  EXPECT_EQ(settings.ticDir, "");
  EXPECT_EQ(settings.dscDir, "");
  EXPECT_EQ(settings.areaList, "D:\\BBS\\KAVREN.LST");
  EXPECT_EQ(settings.arcList, "D:\\BBS\\KAVREN.ARC");
  EXPECT_EQ(settings.killTics, KillMode::no);
  EXPECT_EQ(settings.killDsc, KillMode::no);
  EXPECT_TRUE(settings.logSkipped);
  EXPECT_FALSE(settings.killMissed);
  EXPECT_TRUE(settings.logMissed);
  EXPECT_EQ(settings.downloadCounter, "[00]");
  EXPECT_EQ(settings.defaultDescription, "No description found");
  // The largest 32-bit signed number, in effect no limit on the lines.
  EXPECT_EQ(settings.maxDescriptionLines, 2147483647);
}

// The literal's bytes, NULs included.
template <std::size_t n>
std::string bytes(const char (&literal)[n]) {
  // A string built from the bare literal would end at its first NUL. The array length keeps them
  // all, and the 1 taken off is the NUL that the compiler adds.
  return std::string(literal, n - 1);
}

// `change` is applied to fresh defaults, so a case states only what differs; an empty function
// says that the file must have no effect.
struct SettingsCase {
  const char* name;
  std::string bytes;
  std::function<void(Settings&)> change;  // what the file changes in the defaults
};

const SettingsCase settingsCases[] = {
    {"directories upper-cased", "ticdir c:\\fido\\tic\r\nDscDir: d:\\dsc\\\r\n",
     [](Settings& s) {
       // A colon after the key is a separator and not part of the value. The trailing backslash of
       // the second path is kept.
       s.ticDir = "C:\\FIDO\\TIC";
       s.dscDir = "D:\\DSC\\";
     }},
    {"kill modes in any case", "Killtics used\r\nKILLDSC yes\r\n",
     [](Settings& s) {
       s.killTics = KillMode::used;
       s.killDsc = KillMode::yes;
     }},
    {"flags moved", "LogSkipped no\r\nKILLMISSED,Yes\r\nlogmissed\tNO\r\n",
     [](Settings& s) {
       // The three lines separate key and value by a blank, a comma and a tab, and all three work.
       s.logSkipped = false;
       s.killMissed = true;
       s.logMissed = false;
     }},
    {"flags never move back",
     "KILLTICS YES\r\nKILLTICS NO\r\nKILLMISSED YES\r\nKILLMISSED NO\r\nLOGSKIPPED NO\r\n"
     "LOGSKIPPED YES\r\nLOGMISSED NO\r\nLOGMISSED YES\r\n",
     [](Settings& s) {
       // Each of these can only leave its default: the later NO does not undo KILLTICS YES, nor
       // does a later YES undo LOGSKIPPED NO.
       s.killTics = KillMode::yes;
       s.logSkipped = false;
       s.killMissed = true;
       s.logMissed = false;
     }},
    {"unknown values change nothing",
     "KILLTICS maybe\r\nKILLDSC no\r\nLOGSKIPPED off\r\nKILLMISSED 1\r\nLOGMISSED yes\r\n",
     [](Settings&) {}},
    {"last setting wins", "KILLTICS YES\r\nKILLTICS USED\r\nTICDIR A\r\nTICDIR B\r\n",
     [](Settings& s) {
       // YES and USED both lead away from the default, so here the later one replaces the earlier.
       s.killTics = KillMode::used;
       s.ticDir = "B";
     }},
    {"equals sign hides the key", "TICDIR=C:\\TIC\r\nKILLTICS=YES\r\n", [](Settings&) {}},
    {"remark", "; TICDIR c:\\x\r\n;\tKILLTICS YES\r\n", [](Settings&) {}},
    {"semicolon glued to text is a word", ";TICDIR c:\\x\r\n;note KILLTICS yes\r\n",
     [](Settings& s) { s.killTics = KillMode::yes; }},
    {"lone semicolon drops the next line", ";\r\n\r\nTICDIR c:\\x\r\nDSCDIR d:\\y\r\n",
     [](Settings& s) { s.dscDir = "D:\\Y"; }},
    {"line value from the next line", "TICDIR\r\nKILLTICS YES\r\n",
     [](Settings& s) { s.ticDir = "KILLTICS YES"; }},
    {"word value from the next line", "DOWNLOADCOUNTER\r\nKILLTICS YES\r\n",
     [](Settings& s) { s.downloadCounter = "KILLTICS"; }},
    {"word key last in the file", "DOWNLOADCOUNTER",
     [](Settings& s) { s.downloadCounter = Text(std::string_view("\0", 1)); }},
    {"line key last in the file", "DEFAULTDESCRIPTION\r\n",
     [](Settings& s) { s.defaultDescription = ""; }},
    {"counter is one word", "DOWNLOADCOUNTER [dl:00]\r\n",
     [](Settings& s) { s.downloadCounter = "[DL"; }},
    {"default description keeps its case", "DEFAULTDESCRIPTION :, \tNo desc  here, 50%  \r\n",
     [](Settings& s) { s.defaultDescription = "No desc  here, 50%"; }},
    {"list paths with a directory part stay",
     "AREALIST c:areas.lst\r\nARCLIST ..\\lists\\arcs.arc\r\n",
     [](Settings& s) {
       // A drive letter with its colon already counts as a directory part, so the settings file's
       // directory is not put in front.
       s.areaList = "C:AREAS.LST";
       s.arcList = "..\\LISTS\\ARCS.ARC";
     }},
    {"list path with a slash stays", "ARCLIST lists/arcs.arc\r\n",
     [](Settings& s) { s.arcList = "LISTS/ARCS.ARC"; }},
    {"unix line ends", "ticdir c:\\tic\nDEFAULTDESCRIPTION Nothing here\nKILLTICS yes\n",
     [](Settings& s) {
       s.ticDir = "C:\\TIC";
       s.defaultDescription = "Nothing here";
       s.killTics = KillMode::yes;
     }},
    // The first line end is a CR, so the later lone LF is part of the line.
    {"lone LF in a CR LF file", "TICDIR a\r\nDEFAULTDESCRIPTION x\ny\r\n",
     [](Settings& s) {
       s.ticDir = "A";
       s.defaultDescription = "x\ny";
     }},
    {"max lines set", "MAXDESCRIPTIONLINES 5\r\n", [](Settings& s) { s.maxDescriptionLines = 5; }},
    {"max lines in hex", "MAXDESCRIPTIONLINES $a\r\n",
     [](Settings& s) { s.maxDescriptionLines = 10; }},
    {"max lines beyond 16 bits", "MAXDESCRIPTIONLINES 65541\r\n",
     [](Settings& s) { s.maxDescriptionLines = 65541; }},
    {"max lines not positive", "MAXDESCRIPTIONLINES 0\r\nMAXDESCRIPTIONLINES -3\r\n",
     [](Settings&) {}},
    {"max lines with text after", "MAXDESCRIPTIONLINES 5 lines\r\nMAXDESCRIPTIONLINES 5x\r\n",
     [](Settings&) {}},
    {"archiver time limit", "ARCHIVERTIMEOUT 5\r\n", [](Settings& s) { s.archiverTimeout = 5; }},
    {"no archiver time limit", "ARCHIVERTIMEOUT 0\r\n", [](Settings& s) { s.archiverTimeout = 0; }},
    // A mistyped limit keeps the default: it must not lift the limit.
    {"archiver time limit not a number",
     "ARCHIVERTIMEOUT -3\r\nARCHIVERTIMEOUT sixty\r\nARCHIVERTIMEOUT\r\n", [](Settings&) {}},
    {"binary before a key", bytes("\0\0\x1a\xff\xfe\x80 ticdir c:\\x\r\n\x1a"),
     [](Settings& s) { s.ticDir = "C:\\X"; }},
};

TEST(Settings, ReadsEachKeyAsItsValueSays) {
  ScratchDir scratch;
  for (const SettingsCase& c : settingsCases) {
    SCOPED_TRACE(c.name);
    Settings expected = defaults();
    c.change(expected);
    EXPECT_EQ(readFrom(scratch, c.bytes), expected);
  }
}

// A bare name gets the settings file's directory, where the lists lie by default; the empty
// value of a key last in the file is that directory alone.
TEST(Settings, BareListNamesAreTakenFromTheSettingsFilesDirectory) {
  ScratchDir scratch;
  Settings expected = defaults();
  // Only the name is upper-cased; the directory stays as it was spelled in the path given to
  // readSettings().
  expected.areaList = Text(scratch / "AREAS.LST");
  expected.arcList = Text(scratch / "");
  EXPECT_EQ(readFrom(scratch, "AREALIST areas.lst\r\nARCLIST"), expected);
}

TEST(Settings, UnusableFilesKeepEveryDefault) {
  ScratchDir scratch;
  std::string everyByte;
  for (int round = 0; round < 4; ++round) {
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  }
  // Separators alone, every byte value four times over, and 3 MiB of a single byte: none holds a
  // key, and each must be read through without changing a setting.
  const std::string unusable[] = {"", " \t,:\r\n\r\n\x1a", everyByte, std::string(3 << 20, '\0'),
                                  std::string(3 << 20, '\x1a')};
  for (const std::string& bytes : unusable) {
    EXPECT_EQ(readFrom(scratch, bytes), defaults());
  }
  EXPECT_EQ(readSettings(scratch / "missing.CFG", defaults()), defaults());
  // A path that names a directory gives the same result as a missing file: the defaults that were
  // passed in.
  EXPECT_EQ(readSettings(scratch.path(), defaults()), defaults());
}

TEST(Settings, KeyAfterMegabytesOfTextIsRead) {
  ScratchDir scratch;
  // A single line of 4 MiB, far more than a Text holds, followed by 100000 short ones. Neither the
  // length of a line nor the number of lines may stop the search for keys.
  std::string bytes = std::string(4 << 20, 'x') + "\r\n";
  for (int i = 0; i < 100000; ++i) bytes += "JUNK LINE\r\n";
  bytes += "TICDIR c:\\tic\r\n";
  Settings expected = defaults();
  expected.ticDir = "C:\\TIC";
  EXPECT_EQ(readFrom(scratch, bytes), expected);
}

struct NumberCase {
  const char* text;
  std::int32_t number;
};

// 0 is the result both for the number 0 and for text that does not convert, so the result alone
// cannot tell them apart. The ARCHIVERTIMEOUT cases above depend on that difference: 0 is stored,
// while `sixty` keeps the default.
TEST(Settings, ConvertsNumbersOnlyWhenWhollyDigits) {
  const NumberCase cases[] = {
      {"5", 5},
      {"+5", 5},
      {"  7", 7},
      {"-3", -3},
      {"$A", 10},
      {"$a", 10},
      {"-$10", -16},
      {"007", 7},
      {"0", 0},
      {"5x", 0},
      {"5 lines", 0},
      {"", 0},
      {"   ", 0},
      {"+", 0},
      {"$", 0},
      {"$G", 0},
      {"1 ", 0},
      {"5$", 0},
      {"+-5", 0},
      {"2147483647", 2147483647},
      {"2147483648", 0},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      {"$80000000", 0},
      {"99999999999999999999", 0},
  };
  // Blanks may lead but not follow, and a sign goes before the `$` of a hex number, so `-$10` is
  // -16. A number out of range gives 0 and does not wrap: 2147483648 fails, while -2147483648
  // still fits.
  for (const NumberCase& c : cases) EXPECT_EQ(convertNumber(c.text), c.number) << c.text;
}

}  // namespace
}  // namespace kavren
