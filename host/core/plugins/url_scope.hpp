// The opener's URL scope: a URL is admitted when it matches an allow pattern
// and no deny pattern ("*" any run of characters).
#pragma once

#include <string_view>
#include <vector>

#include "core/plugins/glob_pattern.hpp"

namespace quillane {

struct UrlScope {
  std::vector<GlobPattern> allow;
  std::vector<GlobPattern> deny;

  bool admits(std::string_view url) const {
    bool allowed = false;
    for (const auto& pattern : allow) allowed = allowed || pattern.matches(url);
    for (const auto& pattern : deny)
      if (pattern.matches(url)) return false;
    return allowed;
  }
};

}  // namespace quillane
