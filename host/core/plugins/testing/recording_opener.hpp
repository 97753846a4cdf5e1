// An opener that opens nothing: it records what it was asked to open and
// answers success, or a set failure. For tests and the test host, which must
// not start programs on the machine they run on.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/plugins/default_app_opener.hpp"

namespace quillane {

class RecordingOpener final : public DefaultAppOpener {
 public:
  Outcome<> open_path(const std::filesystem::path& file) override { return record(file.string()); }
  Outcome<> open_url(const std::string& url) override { return record(url); }

  void fail_with(std::optional<std::string> failure) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
  }
  std::vector<std::string> opened() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    opened_.clear();
  }

 private:
  Outcome<> record(std::string target) {
    std::lock_guard lock(mutex_);
    opened_.push_back(std::move(target));
    if (failure_) return Failure{*failure_};
    return {};
  }
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::optional<std::string> failure_;
};

}  // namespace quillane
