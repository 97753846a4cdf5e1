// %-escapes as the page's encodeURIComponent and file URLs write them.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

// Decodes every "%XX" escape once; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

bool is_valid_utf8(std::string_view text);

}  // namespace quillane
