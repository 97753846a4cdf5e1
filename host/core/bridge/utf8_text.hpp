// Bytes to UTF-8 text the way a browser reads them: every invalid sequence
// becomes one U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

std::string utf8_lossy(std::string_view bytes);

// Decodes %XX escapes to bytes; a "%" not followed by two hex digits stays.
std::string percent_decode(std::string_view text);

}  // namespace quillane
