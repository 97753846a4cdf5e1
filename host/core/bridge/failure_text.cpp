/*
 * Rethrows the captured exception to read its what() as valid UTF-8, or gives a fixed text for
 * anything else thrown.
 */
#include "core/bridge/failure_text.hpp"

#include "core/bridge/utf8.hpp"

namespace quillane {

std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return to_valid_utf8(e.what());
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace quillane
