// A fatal start-up failure: its text goes to standard error and the process
// ends with exit code 101.
#pragma once

#include <stdexcept>
#include <string>

namespace quillane {

inline constexpr int startup_failure_exit_code = 101;

class StartupFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace quillane
