// The page's files as the build embedded them: a read-only table from URL
// path ("/index.html", "/assets/...") to the file's bytes, kept compressed
// where that pays off and decompressed whole on every read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quillane {

enum class AssetEncoding : std::uint8_t {
  stored,  // the bytes as they are (already compressed formats such as woff2)
  brotli,  // one brotli stream (RFC 7932)
};

struct EmbeddedAsset {
  std::string_view path;                // asset key, always beginning with "/"
  std::span<const std::uint8_t> data;   // as stored in the table
  std::size_t size = 0;                 // length after decompression
  AssetEncoding encoding = AssetEncoding::stored;
};

class EmbeddedAssetTable {
 public:
  // entries must be sorted by path with no path twice (the generator
  // guarantees it; the constructor checks and throws std::invalid_argument).
  explicit EmbeddedAssetTable(std::span<const EmbeddedAsset> entries);

  // nullptr when the table does not hold the key.
  const EmbeddedAsset* find(std::string_view path) const;

  std::span<const EmbeddedAsset> entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

  // A fresh buffer with the file's original bytes. Throws std::runtime_error
  // if the stored stream is corrupt (only a broken build can cause that).
  static std::vector<std::uint8_t> contents(const EmbeddedAsset& asset);

 private:
  std::span<const EmbeddedAsset> entries_;
};

}  // namespace quillane
