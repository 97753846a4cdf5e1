// An opener that records what it was asked to open and answers a set failure.
#pragma once

#include <mutex>
#include <vector>

#include "default_app_opener.hpp"

namespace quillane::testing_support {

class RecordingOpener final : public DefaultAppOpener {
 public:
  std::optional<std::string> open_path(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex);
    opened.push_back(file.string());
    return failure;
  }
  std::optional<std::string> open_url(const std::string& url) override {
    std::lock_guard lock(mutex);
    opened.push_back(url);
    return failure;
  }
  std::mutex mutex;
  std::vector<std::string> opened;
  std::optional<std::string> failure;
};

}  // namespace quillane::testing_support
