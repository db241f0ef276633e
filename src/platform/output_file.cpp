// What every host's output file does alike: the copied lines gathered for large writes.

#include "platform/host.h"
#include "platform/platform.h"

namespace kavren::platform {

namespace {

constexpr std::size_t copyChunk = std::size_t{1024} * 1024;

}  // namespace

void OutputFile::copy(std::string_view text) {
  if (text.empty()) return;
  // Kept across flushes: the buffer grows once, not by doubling through every list.
  if (copied_.capacity() < copyChunk) copied_.reserve(copyChunk);
  copied_.append(text);
  size_ += text.size();
  lastByte_ = static_cast<unsigned char>(text.back());
  if (copied_.size() >= copyChunk) flushCopied();
}

bool OutputFile::flushCopied() {
  if (!copied_.empty()) {
    host::checkInterrupt();
    if (!host::writeAllAt(fd_, copied_, size_ - copied_.size())) copyFailed_ = true;
    copied_.clear();
  }
  return !copyFailed_;
}

}  // namespace kavren::platform
