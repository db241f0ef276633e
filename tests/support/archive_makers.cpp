// Archive makers; the stored LZH (level 0 headers, -lh0-), RAR 1.5 (method 0x30) and ARC
// (method 2) archives are written here.

#include "support/archive_makers.h"

#include <cstdint>
#include <string_view>

#include "support/scratch.h"

namespace kavren::testing {

namespace {

// Appends the low bytes of the value, least significant first: put(out, 0x8000, 2) adds 00 80.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The bit-reflected CRC-16 with a start value of 0, which LZH and ARC both store for the member
// data; "123456789" gives 0xBB3D.
std::uint16_t crc16(std::string_view data) {
  std::uint16_t crc = 0;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// The usual reflected CRC-32, starting from all ones and inverted at the end; "123456789" gives
// 0xCBF43926.
std::uint32_t crc32(std::string_view data) {
  std::uint32_t crc = 0xffffffff;
  for (unsigned char byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

std::string joined(const std::vector<std::string>& names, const std::string& prefix) {
  std::string text;
  for (const auto& name : names) text.append(" '").append(prefix).append(name).append("'");
  return text;
}

// The date fills the high 16 bits (years since 1980, month 1, day 1) and the time of day, zero,
// the low 16. The fixed value 0x58210000 keeps the archives identical from run to run.
constexpr std::uint32_t dosTime = ((2024 - 1980) << 25) | (1 << 21) | (1 << 16);

}  // namespace

std::string lzhArchive(const std::vector<Member>& members) {
  std::string out;
  for (const auto& member : members) {
    std::string header = "-lh0-";
    // Packed size and original size are equal because the data is stored.
    put(header, member.data.size(), 4);
    put(header, member.data.size(), 4);
    put(header, dosTime, 4);
    // The explicit length keeps the zero byte, at which a plain C string would end.
    header += std::string("\x20\x00", 2);
    put(header, member.name.size(), 1);
    header += member.name;
    put(header, crc16(member.data), 2);
    unsigned sum = 0;
    for (unsigned char byte : header) sum += byte;
    // Size and checksum cover what follows these two bytes, so the header is completed first. It
    // takes 22 bytes plus the name, 27 for "a.txt", and must fit one byte, which limits names to
    // 233 bytes.
    put(out, header.size(), 1);
    put(out, sum & 0xff, 1);
    out += header + member.data;
  }
  // A header size of zero ends the archive.
  return out + '\0';
}

std::string rarArchive(const std::vector<Member>& members) {
  // Each block starts with the low 16 bits of the CRC-32 of its remaining header bytes.
  auto block = [](const std::string& body) {
    std::string out;
    put(out, crc32(body) & 0xffff, 2);
    return out + body;
  };
  std::string archiveHeader = "\x73";
  put(archiveHeader, 0, 2);
  // Block sizes include the two CRC bytes: 2 + 1 type + 2 flags + 2 size + 6 reserved = 13.
  put(archiveHeader, 13, 2);
  put(archiveHeader, 0, 6);
  std::string out = std::string("Rar!\x1a\x07\x00", 7) + block(archiveHeader);
  for (const auto& member : members) {
    std::string header = "\x74";
    // This flag says that data follows the header, with its length in the next four-byte field.
    put(header, 0x8000, 2);
    put(header, 32 + member.name.size(), 2);
    put(header, member.data.size(), 4);
    put(header, member.data.size(), 4);
    put(header, 0, 1);
    put(header, crc32(member.data), 4);
    put(header, dosTime, 4);
    put(header, 20, 1);
    put(header, 0x30, 1);
    put(header, member.name.size(), 2);
    put(header, 0x20, 4);
    // The member data stays outside block(), because the header CRC must not cover it.
    out += block(header + member.name) + member.data;
  }
  std::string end = "\x7b";
  put(end, 0x4000, 2);
  put(end, 7, 2);
  return out + block(end);
}

std::string arcArchive(const std::vector<Member>& members) {
  std::string out;
  for (const auto& member : members) {
    // The name field is 13 bytes wide; cutting the name to 12 leaves room for at least one closing
    // NUL.
    std::string name = member.name.substr(0, 12);
    out += "\x1a\x02" + name + std::string(13 - name.size(), '\0');
    put(out, member.data.size(), 4);
    // ARC keeps the date word ahead of the time word, so the two halves of dosTime are written
    // separately.
    put(out, dosTime >> 16, 2);
    put(out, 0, 2);
    put(out, crc16(member.data), 2);
    put(out, member.data.size(), 4);
    out += member.data;
  }
  return out + std::string("\x1a\x00", 2);
}

std::string zeroBombCommand(const std::string& archive) {
  return "head -c 8M /dev/zero | bzip2 >z && "
         "for i in 1 2 3 4 5 6 7 8 9 10; do cat z z >zz && mv zz z; done && "
         "truncate -s 8G zeros && "
         "{ tar -cf - zeros | head -c 512 | bzip2; cat z; tar -cf - FILE_ID.DIZ | bzip2; } >'" +
         archive + "' && rm z zeros";
}

// The command is captured by value because the Maker outlives the argument. A relative archive
// path would be resolved inside the source, as the shell changes directory first.
Maker byTool(const std::string& command) {
  return [command](const std::string& source, const std::string& archive, const auto& names) {
    return shell("cd '" + source + "' && " + command + " '" + archive + "'" + joined(names, ""));
  };
}

Maker tarred(const std::string& option) {
  return [option](const std::string& source, const std::string& archive, const auto& names) {
    return shell("tar -C '" + source + "' " + option + " '" + archive + "'" + joined(names, "./"));
  };
}

Maker imaged() {
  return [](const std::string& source, const std::string& archive, const auto& names) {
    std::string grafts;
    // Each graft maps a path to itself, so D/F becomes 'D/F=D/F' and keeps its folder in the
    // image.
    for (const auto& name : names)
      grafts.append(" '").append(name).append("=").append(name) += '\'';
    return shell("cd '" + source + "' && genisoimage -quiet -R -J -graft-points -o '" + archive +
                 "'" + grafts);
  };
}

// The result is true whenever the call returns, since a failed write throws from writeFile. A
// missing source file does not stop it: readFile's "<missing>" text becomes the member's data.
Maker written(std::string (*format)(const std::vector<Member>&)) {
  return [format](const std::string& source, const std::string& archive, const auto& names) {
    std::vector<Member> members;
    members.reserve(names.size());
    for (const auto& name : names)
      members.push_back({name, readFile(std::string(source).append("/").append(name))});
    writeFile(archive, format(members));
    return true;
  };
}

}  // namespace kavren::testing
