#include "core/assets/embedded_asset_table.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "core/assets/page_assets.hpp"
#include "core/assets/tests/fixture_assets.hpp"

namespace quillane {
namespace {

// What the first screen needs (the documents, the script and stylesheet the
// document names) is stored plain, so a start decodes nothing; the rest is
// compressed where that pays.
TEST(EmbeddedAssetTable, GeneratorEmbedsEveryFileSortedAndCompressesOnlyWhereItPays) {
  const auto& table = fixture_assets();
  ASSERT_EQ(table.size(), 10u);
  for (const auto& asset : table.entries()) {
    SCOPED_TRACE(std::string(asset.path));
    EXPECT_EQ(EmbeddedAssetTable::contents(asset), fixture_file(std::string(asset.path.substr(1))));
  }
  for (const auto* path : {"/index.html", "/about.html", "/guide/index.html", "/assets/index-AbC1_x-9.js",
                           "/assets/index-AbC1_x-9.css", "/assets/nunito-latin-400-normal-Qx3_aZ-1.woff2"})
    EXPECT_EQ(table.find(path)->encoding, AssetEncoding::stored) << path;
  EXPECT_EQ(table.find("/assets/later-Lz9_q1.js")->encoding, AssetEncoding::brotli);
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

// The document names the entry script and the stylesheet, the scripts name
// the chunks they load (from the same folder), the stylesheet names the
// fonts: each of these is held, and nothing held goes unnamed.
TEST(EmbeddedAssetTable, BuiltPageNamesOnlyFilesItHoldsAndHoldsNothingUnnamed) {
  const auto& table = page_assets();
  const std::regex document_names(R"re((?:src|href)="(/assets/[^"]+)")re");
  const std::regex script_names(R"re([`'"]\./([A-Za-z0-9_-]+\.js)[`'"])re");
  const std::regex style_names(R"re(url\((/assets/[^)]+)\))re");
  std::set<std::string> named;
  for (const auto& asset : table.entries()) {
    const auto bytes = EmbeddedAssetTable::contents(asset);
    const std::string text(bytes.begin(), bytes.end());
    const std::string_view path = asset.path;
    const auto collect = [&](const std::regex& pattern, const std::string& prefix) {
      for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        named.insert(prefix + (*it)[1].str());
    };
    if (path.ends_with(".html")) collect(document_names, "");
    if (path.ends_with(".js")) collect(script_names, "/assets/");
    if (path.ends_with(".css")) collect(style_names, "");
  }
  for (const auto& path : named) EXPECT_NE(table.find(path), nullptr) << path << " is named but not held";
  std::size_t scripts = 0;
  for (const auto& asset : table.entries()) {
    const std::string path(asset.path);
    if (path == "/index.html") continue;
    EXPECT_TRUE(named.contains(path)) << path << " is held but nothing names it";
    scripts += path.ends_with(".js");
  }
  EXPECT_EQ(scripts, 1u) << "the page is one script";
}

}  // namespace
}  // namespace quillane
