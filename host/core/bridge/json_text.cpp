/*
 * Checks nesting depth with one linear scan that skips string contents, then parses without
 * exceptions, so bad text yields a discarded value.
 */
#include "core/bridge/json_text.hpp"

namespace quillane {

bool json_nests_too_deep(std::string_view text) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;  // the escaped character cannot end the string
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 256, the 257th open bracket returns true.
      if (++depth > json_nesting_limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Unmatched closers are ignored, so depth cannot underflow.
      --depth;
    }
  }
  return false;
}

Json parse_json_text(std::string_view text) {
  if (json_nests_too_deep(text)) return Json(Json::value_t::discarded);
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace quillane
