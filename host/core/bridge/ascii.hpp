// Case folding for protocol texts (header names, media types, schemes, file
// extensions, tag names): only A to Z change, whatever the locale, so the
// bytes of a UTF-8 text pass unchanged; comparing two such texts whatever
// their case; and whether bytes are ASCII alone.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

constexpr bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Branch-free, so a text of megabytes is checked at memory speed.
template <typename Bytes>
constexpr bool is_ascii(const Bytes& bytes) {
  unsigned char high = 0;
  for (const auto byte : bytes) high |= static_cast<unsigned char>(byte);
  return high < 0x80;
}

}  // namespace quillane
