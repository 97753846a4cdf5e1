// A migration's checksum: the SHA-384 digest (48 bytes) of its exact text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillane {

std::vector<std::uint8_t> migration_checksum(std::string_view text);

}  // namespace quillane
