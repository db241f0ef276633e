#pragma once

// Test support: makers of real archives from the files of a folder, with the archivers' own
// tools or, for the kinds that no free tool writes (LZH, RAR, ARC), byte by byte with the members
// stored uncompressed.

#include <functional>
#include <string>
#include <vector>

namespace kavren::testing {

struct Member {
  std::string name;
  std::string data;
};

std::string lzhArchive(const std::vector<Member>& members);
std::string rarArchive(const std::vector<Member>& members);
std::string arcArchive(const std::vector<Member>& members);

// The shell command that, run in a folder holding FILE_ID.DIZ, makes `archive`: a tar.bz2 of
// 10 KB that holds 8 GiB of zeros before it. 1,024 bzip2 streams of 8 MiB of zeros, which
// decompress as one, stand behind the tar header of a file of 8 GiB.
std::string zeroBombCommand(const std::string& archive);

// Makes `archive` from the named files (paths relative to `source`); false when its tool failed.
using Maker = std::function<bool(const std::string& source, const std::string& archive,
                                 const std::vector<std::string>& names)>;

// The command, run in `source`, followed by the archive and the names.
Maker byTool(const std::string& command);
// Members named ./NAME, as `tar -C dir .` writes them.
Maker tarred(const std::string& option);
// An ISO 9660 image with every file where it stands in the source, not at the image's root.
Maker imaged();
// One of the writers above.
Maker written(std::string (*format)(const std::vector<Member>&));

}  // namespace kavren::testing
