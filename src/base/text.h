#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace kavren {

// A byte string of at most 255 characters: every name, path, value and line kavren keeps.
// Building one from longer bytes keeps the first 255; appending stops at 255. Comparison is
// byte-wise on unsigned bytes, a prefix sorting before the longer text.
class Text {
 public:
  static constexpr std::size_t limit = 255;

  Text() = default;
  Text(std::string_view bytes) : bytes_(bytes.substr(0, limit)) {}  // NOLINT: texts flow freely
  Text(const char* bytes) : Text(std::string_view(bytes)) {}        // NOLINT
  Text(std::string&& bytes) : bytes_(std::move(bytes)) { cutTo(limit); }  // NOLINT

  operator std::string_view() const { return bytes_; }  // NOLINT
  std::string_view view() const { return bytes_; }
  const std::string& str() const { return bytes_; }

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  char operator[](std::size_t i) const { return bytes_[i]; }
  char back() const { return bytes_.back(); }

  // Appends while room is left; a byte beyond the limit is dropped.
  void push_back(char c) {
    if (bytes_.size() < limit) bytes_.push_back(c);
  }
  Text& operator+=(std::string_view more) {
    bytes_.append(more.substr(0, limit - bytes_.size()));
    return *this;
  }
  // Becomes the bytes, cut to the limit, in the room it has.
  void assign(std::string_view bytes) { bytes_.assign(bytes.substr(0, limit)); }
  // Keeps the first n bytes.
  void cutTo(std::size_t n) {
    if (n < bytes_.size()) bytes_.resize(n);
  }
  void pop_back() { bytes_.pop_back(); }

  friend bool operator==(const Text& a, const Text& b) = default;
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) {
    return a.view().compare(b.view()) <=> 0;  // char_traits<char> compares as unsigned char
  }

 private:
  std::string bytes_;
};

inline Text operator+(Text a, std::string_view b) {
  a += b;
  return a;
}

// The first n bytes of a text: storing it in a field of n characters.
inline Text cut(std::string_view bytes, std::size_t n) {
  return Text(bytes.substr(0, n));
}

// Eight bytes at a time: every name of every listing and list passes through the helpers below.
namespace words {

constexpr std::uint64_t ones = 0x0101010101010101u;

// Up to eight bytes from `at` on, the rest of the word zero.
inline std::uint64_t load(std::string_view bytes, std::size_t at) {
  std::uint64_t word = 0;
  if (bytes.size() - at >= 8) {
    std::memcpy(&word, bytes.data() + at, 8);  // one load, where a copy of any length is a call
    return word;
  }
  unsigned char tail[8] = {};
  for (std::size_t i = at; i < bytes.size(); ++i)
    tail[i - at] = static_cast<unsigned char>(bytes[i]);
  std::memcpy(&word, tail, 8);
  return word;
}

// The letters a to z of the word upper-cased; bytes of 128 and above stay.
inline std::uint64_t upper(std::uint64_t word) {
  const std::uint64_t low = word & (0x7F * ones);
  // Per byte: high bit set for 'a' to 'z' among bytes below 128.
  const std::uint64_t lower =
      (low + (0x80 - 'a') * ones) & ~(low + (0x80 - 'z' - 1) * ones) & ~word & (0x80 * ones);
  return word ^ (lower >> 2);
}

// Whether a byte of the word is `c` (not zero).
inline bool holds(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(c));
  return ((x - ones) & ~x & (0x80 * ones)) != 0;
}

// Where the words of a text start: every eight bytes, and for a length that is no multiple of
// eight a last word that overlaps the one before it, so that no byte is loaded alone (a text
// of less than eight bytes is one word, zero-padded). For tests that a byte seen twice does not
// change.
inline std::size_t nextWord(std::size_t at, std::size_t size) {
  if (at + 8 >= size) return size;
  return at + 16 <= size ? at + 8 : size - 8;
}

}  // namespace words

// Whether the text holds either byte (neither of them NUL).
inline bool holdsEither(std::string_view text, char a, char b) {
  for (std::size_t at = 0; at < text.size(); at = words::nextWord(at, text.size())) {
    const std::uint64_t word = words::load(text, at);
    if (words::holds(word, a) || words::holds(word, b)) return true;
  }
  return false;
}

// Letters a to z only: accented and other bytes stay as they are.
constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The bytes upper-cased, of any length: also keys for looking names up ignoring case.
inline std::string upperBytes(std::string_view bytes) {
  std::string upper(bytes);
  if (upper.size() < 8) {
    for (char& c : upper) c = upperCase(c);
    return upper;
  }
  for (std::size_t at = 0; at < upper.size(); at = words::nextWord(at, upper.size())) {
    const std::uint64_t word = words::upper(words::load(upper, at));
    std::memcpy(upper.data() + at, &word, 8);
  }
  return upper;
}

inline Text upperCase(std::string_view bytes) {
  return Text(upperBytes(bytes.substr(0, Text::limit)));
}

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t at = 0; at < a.size(); at = words::nextWord(at, a.size())) {
    if (words::upper(words::load(a, at)) != words::upper(words::load(b, at))) return false;
  }
  return true;
}

}  // namespace kavren
