// The default window icon carried in the program: 32 x 32 pixels, RGBA with
// 8 bits per channel, rows from the top.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillane {

struct WindowIcon {
  static constexpr std::size_t width = 32;
  static constexpr std::size_t height = 32;
  static constexpr std::size_t bytes_per_pixel = 4;
  std::array<std::uint8_t, width * height * bytes_per_pixel> rgba{};
};

const WindowIcon& default_window_icon();

}  // namespace quillane
