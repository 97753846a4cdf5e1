// The default window icon carried in the program: 32 x 32 pixels, RGBA with
// 8 bits per channel, rows from the top (4,096 bytes).
#pragma once

#include "core/app/window_system.hpp"

namespace quillane {

const WindowIcon& default_window_icon();

}  // namespace quillane
