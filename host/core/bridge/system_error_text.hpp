// How a failure of the system reads in a failure text: "No such file or directory (os error 2)".
#pragma once

#include <string>

namespace quillane {

std::string system_error_text(int error_number);

}  // namespace quillane
