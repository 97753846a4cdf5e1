// Header names compare without regard to case; the core keeps them in lower case.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace quillane::gtk {

inline std::string ascii_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace quillane::gtk
