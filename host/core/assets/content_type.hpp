// The content type of a served file: from its signature where it has one,
// otherwise from the path's last extension.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quillane {

std::string_view content_type_for(std::string_view path, std::span<const std::uint8_t> content);

}  // namespace quillane
