// UTF-8 checks for texts that travel as JSON strings, which must be valid
// UTF-8 to be sent at all: stored text, file names, echoed names in failures.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

bool is_valid_utf8(std::string_view text);
// Each invalid sequence becomes U+FFFD; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

}  // namespace quillane
