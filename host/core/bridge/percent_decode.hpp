// Decoding of %XX escapes in URL paths and connection strings.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

// Decodes %XX escapes to bytes; a "%" not followed by two hex digits stays.
std::string percent_decode(std::string_view text);

}  // namespace quillane
