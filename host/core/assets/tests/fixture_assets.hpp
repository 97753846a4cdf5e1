// The test fixture folder (tests/fixture) embedded the same way as the page.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/assets/embedded_asset_table.hpp"

namespace quillane {

const EmbeddedAssetTable& fixture_assets();

inline std::vector<std::uint8_t> fixture_file(const std::string& relative) {
  std::ifstream in(std::filesystem::path(QUILLANE_FIXTURE_DIR) / std::filesystem::u8path(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quillane
