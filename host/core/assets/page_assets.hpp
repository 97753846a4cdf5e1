// The built page (page/dist) as embedded at build time. Defined in a source
// file that CMake generates; link quillane::page_assets to get it.
#pragma once

#include "core/assets/embedded_asset_table.hpp"

namespace quillane {

const EmbeddedAssetTable& page_assets();

}  // namespace quillane
