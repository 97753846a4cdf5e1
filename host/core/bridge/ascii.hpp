// Case folding for protocol texts (header names, media types, schemes, file
// extensions, tag names): only A to Z change, whatever the locale, so the
// bytes of a UTF-8 text pass unchanged.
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

}  // namespace quillane
