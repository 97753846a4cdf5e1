// The text of a caught exception, as a failure answer or a start-up failure
// carries it: what() made valid UTF-8, or "unknown failure" for anything
// that is not a std::exception.
#pragma once

#include <exception>
#include <string>

namespace quillane {

std::string failure_text(const std::exception_ptr& failure);

}  // namespace quillane
