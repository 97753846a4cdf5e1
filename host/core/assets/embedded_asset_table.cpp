/*
 * Implements the embedded asset table as a view over entries it does not own, so they must outlive
 * it: the constructor checks their order, find binary-searches that order, and contents copies
 * stored bytes or brotli-decodes the rest.
 */
#include "core/assets/embedded_asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillane {

EmbeddedAssetTable::EmbeddedAssetTable(std::span<const EmbeddedAsset> entries) : entries_(entries) {
  for (std::size_t i = 1; i < entries_.size(); ++i) {
    // Strict less-than also rejects a repeated path, since "/a" < "/a" is false.
    if (!(entries_[i - 1].path < entries_[i].path))
      throw std::invalid_argument("asset table not sorted at " + std::string(entries_[i].path));
  }
}

const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view path) const {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                                   [](const EmbeddedAsset& asset, std::string_view key) { return asset.path < key; });
  // lower_bound gives the first entry not below the key, so an exact comparison is still needed.
  return it != entries_.end() && it->path == path ? &*it : nullptr;
}

std::vector<std::uint8_t> EmbeddedAssetTable::contents(const EmbeddedAsset& asset) {
  if (asset.encoding == AssetEncoding::stored) return {asset.data.begin(), asset.data.end()};
  std::vector<std::uint8_t> out(asset.size);
  std::size_t size = out.size();
  const auto result = BrotliDecoderDecompress(asset.data.size(), asset.data.data(), &size, out.data());
  // A stream that decodes without error but shorter than the recorded size is treated as corrupt
  // too.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != asset.size)
    throw std::runtime_error("embedded asset " + std::string(asset.path) + " is corrupt");
  return out;
}

}  // namespace quillane
