/*
 * Pins the configuration record's values: identity and the package data derived from it, the
 * single main window's geometry and flags, the page and bridge addresses and the content security
 * policy. It also checks how strictly SemanticVersion::parse reads a version and the shape and
 * transparency of the built-in window icon.
 */
#include "config/configuration_record.hpp"

#include <gtest/gtest.h>

#include "config/window_icon.hpp"

namespace quillane {
namespace {

TEST(ConfigurationRecord, IdentityAndPackage) {
  const auto record = configuration_record();
  EXPECT_EQ(record.product_name, "Quillane");
  EXPECT_EQ(record.version, (SemanticVersion{0, 1, 2}));
  EXPECT_EQ(record.identifier, "com.quillane.app");
  const auto package = package_info(record);
  EXPECT_EQ(package.name, "Quillane");
  // to_string gives the dotted form of the three numbers.
  EXPECT_EQ(package.version.to_string(), "0.1.2");
  EXPECT_EQ(package.description, "Quillane（本地版）");
  EXPECT_EQ(record.icon_files, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                         "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"}));
}

TEST(ConfigurationRecord, OneMainWindowThatCannotShrinkBelow900By600) {
  const auto record = configuration_record();
  ASSERT_EQ(record.windows.size(), 1u);
  const auto& main = record.main_window();
  EXPECT_EQ(main.label, "main");
  EXPECT_TRUE(main.create);
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Quillane");
  EXPECT_EQ(main.width, 1120);
  EXPECT_EQ(main.height, 760);
  EXPECT_EQ(main.min_width, 900);
  EXPECT_EQ(main.min_height, 600);
  // Maximum sizes and position are left unset.
  EXPECT_FALSE(main.max_width || main.max_height) << "no upper limit";
  EXPECT_FALSE(main.x || main.y) << "the system chooses the position";
  EXPECT_FALSE(main.center);
  EXPECT_TRUE(main.resizable && main.maximizable && main.minimizable && main.closable && main.decorations);
  EXPECT_TRUE(main.visible && main.focus);
  EXPECT_FALSE(main.incognito);
  EXPECT_FALSE(main.zoom_hotkeys_enabled);
}

TEST(ConfigurationRecord, PolicyNamesTheChannelWeReallyUse) {
  const auto record = configuration_record();
  // Both addresses are derived from their schemes, and the bridge's base address ends in a slash.
  EXPECT_EQ(record.page_origin, record.page_scheme + "://localhost");
  EXPECT_EQ(record.ipc_base_url(), record.ipc_scheme + "://localhost/");
  // connect-src names the bridge's scheme origin so the page may reach the host.
  EXPECT_EQ(record.content_security_policy,
            "default-src 'self'; connect-src 'self' ipc: quillane-ipc://localhost; img-src 'self' data:; "
            "style-src 'self' 'unsafe-inline'; font-src 'self'");
}

TEST(SemanticVersion, ParsesOnlyThreeDecimalNumbers) {
  EXPECT_EQ(SemanticVersion::parse("10.0.31"), (SemanticVersion{10, 0, 31}));
  // Refused: too few or too many parts, non-digits, an empty part, a leading zero, a sign and
  // trailing whitespace.
  for (const char* bad : {"", "0.1", "0.1.2.3", "0.1.x", "0..2", "01.1.2", "-1.1.2", "0.1.2 "})
    EXPECT_THROW(SemanticVersion::parse(bad), std::invalid_argument) << bad;
}

TEST(WindowIcon, Is32By32RgbaWithTransparentCorners) {
  const auto& icon = default_window_icon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Four bytes a pixel with alpha last; pixel (16, 16) reads byte (16 * 32 + 16) * 4 + 3 = 2115.
  auto alpha = [&](int x, int y) { return icon.rgba[static_cast<std::size_t>(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
  // The middle of the left edge lies outside both corner curves, so it is fully covered.
  EXPECT_EQ(alpha(0, 16), 255);
}

}  // namespace
}  // namespace quillane
