#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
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

// Whether the text holds either byte.
inline bool holdsEither(std::string_view text, char a, char b) {
  return text.find(a) != std::string_view::npos || text.find(b) != std::string_view::npos;
}

// Letters a to z only: accented and other bytes stay as they are.
constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The bytes upper-cased, of any length: also keys for looking names up ignoring case.
inline std::string upperBytes(std::string_view bytes) {
  std::string upper(bytes);
  for (char& c : upper) c = upperCase(c);
  return upper;
}

inline Text upperCase(std::string_view bytes) {
  return Text(upperBytes(bytes.substr(0, Text::limit)));
}

inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;  // mostly the same spelling
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return upperCase(x) == upperCase(y); });
}

}  // namespace kavren
