/*
 * Validates and repairs UTF-8 one sequence at a time through valid_sequence. is_valid_utf8 stops
 * at the first invalid sequence. to_valid_utf8 replaces each maximal invalid prefix with one
 * replacement character and copies valid sequences unchanged.
 */
#include "core/bridge/utf8.hpp"

namespace quillane {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// Length of the valid sequence at the start of s, or 0 with *bad set to the
// length of the maximal invalid prefix to replace.
std::size_t valid_sequence(std::string_view s, std::size_t* bad) {
  // s must not be empty; both callers loop only while bytes remain.
  const auto c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  // 0xC0, 0xC1, continuation bytes and 0xF5 and above are not valid lead bytes, and they fall to
  // the else branch with bad = 1.
  if (in(c, 0xC2, 0xDF)) {
    length = 2;
  } else if (in(c, 0xE0, 0xEF)) {
    length = 3;
    // The narrowed bounds on the second byte reject overlong forms after 0xE0 and 0xF0, surrogates
    // after 0xED, and values above U+10FFFF after 0xF4.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (in(c, 0xF0, 0xF4)) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    *bad = 1;
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const bool ok = i < s.size() && (i == 1 ? in(static_cast<unsigned char>(s[i]), low, high)
                                            : in(static_cast<unsigned char>(s[i]), 0x80, 0xBF));
    if (!ok) {
      *bad = i;
      return 0;
    }
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::string_view rest = text; !rest.empty();) {
    std::size_t bad = 0;
    const std::size_t length = valid_sequence(rest, &bad);
    if (length == 0) return false;
    rest.remove_prefix(length);
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  // Only a lower bound: each invalid byte can grow to three output bytes.
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    std::size_t bad = 0;
    if (const auto length = valid_sequence(bytes, &bad)) {
      out.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    } else {
      out.append(replacement);
      bytes.remove_prefix(bad);
    }
  }
  return out;
}

}  // namespace quillane
