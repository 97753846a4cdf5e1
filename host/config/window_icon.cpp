/*
 * Draws the default window icon at compile time into a constexpr RGBA array and wraps it once in a
 * static WindowIcon. Each pixel's alpha is its share of 16 subsamples inside the rounded square,
 * and its colour is white on seat cells and the fill colour elsewhere.
 */
#include "config/window_icon.hpp"

#include <array>
#include <cstdint>

namespace quillane {
namespace {

constexpr int size = 32;
constexpr std::size_t rgba_bytes = std::size_t{size} * size * 4;

// A teal rounded square holding a 3 x 3 grid of white seats, drawn at
// compile time with 4 x 4 supersampling at the rounded corners.
constexpr bool inside_rounded_square(double x, double y) {
  constexpr double radius = 7.0;
  // Clamps the point into [7, 25]; it is inside when its distance to the clamped point is at most
  // the radius, so any point between 7 and 25 on both axes is inside.
  const double cx = x < radius ? radius : (x > size - radius ? size - radius : x);
  const double cy = y < radius ? radius : (y > size - radius ? size - radius : y);
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

constexpr bool on_seat(int x, int y) {
  // Three bands six pixels wide (5–10, 13–18, 21–26), two pixels apart.
  auto in_band = [](int v) { return (v >= 5 && v <= 10) || (v >= 13 && v <= 18) || (v >= 21 && v <= 26); };
  return in_band(x) && in_band(y);
}

constexpr std::array<std::uint8_t, rgba_bytes> draw() {
  std::array<std::uint8_t, rgba_bytes> rgba{};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int covered = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) covered += inside_rounded_square(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      const bool seat = on_seat(x, y);
      const auto at = static_cast<std::size_t>(y * size + x) * 4;
      rgba[at + 0] = seat ? 0xFF : 0x19;
      rgba[at + 1] = seat ? 0xFF : 0xC8;
      rgba[at + 2] = seat ? 0xFF : 0xB9;
      // 16 covered subsamples give 255, 8 give 127 and none gives 0.
      rgba[at + 3] = static_cast<std::uint8_t>(covered * 255 / 16);
    }
  }
  return rgba;
}

constexpr auto pixels = draw();

}  // namespace

const WindowIcon& default_window_icon() {
  // A function-local static is built on the first call, and C++ makes that initialisation
  // thread-safe.
  static const WindowIcon icon{size, size, {pixels.begin(), pixels.end()}};
  return icon;
}

}  // namespace quillane
