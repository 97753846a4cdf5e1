#include "core/bridge/system_error_text.hpp"

#include <cstring>

namespace quillane {

std::string system_error_text(int error_number) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be buffer.
  const char* text = strerror_r(error_number, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace quillane
