// %-escapes as the page's encodeURIComponent and file URLs write them.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

// Decodes every "%XX" escape once; a "%" not followed by two hex digits stays as it is.
std::string decode_percent_escapes(std::string_view text);

bool is_utf8_text(std::string_view text);

}  // namespace quillane
