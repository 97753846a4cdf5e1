#include "core/assets/embedded_asset_table.hpp"

#include <gtest/gtest.h>

#include "core/assets/page_assets.hpp"
#include "core/assets/tests/fixture_assets.hpp"

namespace quillane {
namespace {

TEST(EmbeddedAssetTable, GeneratorEmbedsEveryFileSortedAndCompressesOnlyWhereItPays) {
  const auto& table = fixture_assets();
  ASSERT_EQ(table.size(), 9u);
  for (const auto& asset : table.entries()) {
    SCOPED_TRACE(std::string(asset.path));
    EXPECT_EQ(EmbeddedAssetTable::contents(asset), fixture_file(std::string(asset.path.substr(1))));
  }
  EXPECT_EQ(table.find("/assets/index-AbC1_x-9.js")->encoding, AssetEncoding::brotli);
  EXPECT_EQ(table.find("/assets/nunito-latin-400-normal-Qx3_aZ-1.woff2")->encoding, AssetEncoding::stored);
  EXPECT_NE(table.find("/assets/名单 说明.txt"), nullptr);
  EXPECT_EQ(table.find("/assets"), nullptr);
  EXPECT_EQ(table.find("index.html"), nullptr) << "keys begin with /";
}

TEST(EmbeddedAssetTable, RejectsUnsortedEntriesAndCorruptStreams) {
  const std::uint8_t junk[] = {1, 2, 3};
  const EmbeddedAsset unsorted[] = {{"/b", junk, 3, AssetEncoding::stored}, {"/a", junk, 3, AssetEncoding::stored}};
  EXPECT_THROW(EmbeddedAssetTable{unsorted}, std::invalid_argument);
  const EmbeddedAsset corrupt{"/x", junk, 10, AssetEncoding::brotli};
  EXPECT_THROW(EmbeddedAssetTable::contents(corrupt), std::runtime_error);
}

TEST(EmbeddedAssetTable, BuiltPageHoldsTheDocumentAndEveryFileDecodes) {
  const auto& table = page_assets();
  ASSERT_NE(table.find("/index.html"), nullptr);
  for (const auto& asset : table.entries()) {
    EXPECT_EQ(EmbeddedAssetTable::contents(asset).size(), asset.size) << asset.path;
  }
}

}  // namespace
}  // namespace quillane
