// UTF-8 checks for texts that travel as JSON strings, which must be valid
// UTF-8 to be sent at all: stored text, file names, URLs, echoed names in
// failures.
#pragma once

#include <string>
#include <string_view>

namespace quillane {

bool is_valid_utf8(std::string_view text);
// Bytes to UTF-8 text the way a browser reads them: each maximal invalid
// subsequence becomes one U+FFFD; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace quillane
