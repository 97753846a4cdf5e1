// Reading JSON texts that come from the page. Copying, dumping and freeing a
// JSON value recurse once per level of nesting, so a text nested tens of
// thousands of levels deep would exhaust a thread's stack; such texts are
// refused before they are parsed.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/bridge/command.hpp"

namespace quillane {

// Far beyond any call the page makes, far below what a stack holds.
inline constexpr std::size_t json_nesting_limit = 256;

// Whether the arrays and objects of a JSON text nest deeper than
// json_nesting_limit. Brackets inside strings do not count. Linear, no recursion.
bool json_nests_too_deep(std::string_view text);

// The value of a JSON text; discarded when the text is not JSON or nests too deep.
Json parse_json_text(std::string_view text);

}  // namespace quillane
