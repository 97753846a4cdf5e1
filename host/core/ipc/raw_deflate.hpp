// Raw DEFLATE (RFC 1951) for held answers: the page inflates them with
// DecompressionStream("deflate-raw"). Carrying bytes into the web process
// costs far more per byte than compressing them, and a list of charts
// shrinks about eightfold.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quillane {

// The fastest level: its output is within a tenth of the slower ones' for
// rows of JSON, at a fifth of their time.
std::vector<std::uint8_t> raw_deflate(std::span<const std::uint8_t> bytes);

}  // namespace quillane
