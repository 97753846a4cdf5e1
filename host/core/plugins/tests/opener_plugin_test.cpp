/*
 * Tests the opener plugin with a recording system opener in place of the real one. URLs are opened
 * only when the URL scope admits them, and files only when they were picked in a save dialog and
 * their folder is still the one picked. Any request naming a program is refused. A failure
 * reported by the system opener is passed back as the command's error.
 */
#include "core/plugins/opener_plugin.hpp"

#include <gtest/gtest.h>

#include "core/plugins/testing/recording_opener.hpp"
#include "core/plugins/tests/plugin_test_support.hpp"

namespace quillane {
namespace {

using namespace testing_support;

// The allow list the tests run with: mail, phone, http and https links, with no deny patterns.
UrlScope default_urls() {
  UrlScope urls;
  for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) urls.allow.emplace_back(pattern);
  return urls;
}

class OpenerPluginTest : public ::testing::Test {
 protected:
  // Sends only args; the opener commands here read nothing from the request's name or headers.
  CommandResponse call(std::string_view command, Json args) {
    CommandRequest request;
    request.args = std::move(args);
    return opener.run(command, request);
  }

  TemporaryHome home;
  std::shared_ptr<FileAccessScope> scope = std::make_shared<FileAccessScope>();
  // Records what the plugin hands on to the system, so each test can count what was really opened.
  std::shared_ptr<RecordingOpener> system = std::make_shared<RecordingOpener>();
  OpenerPlugin opener{scope, default_urls(), system};
};

TEST_F(OpenerPluginTest, OpensOnlyUrlsOfTheScopeAndNeverWithANamedProgram) {
  struct Case {
    std::string url;
    bool admitted;
  };
  // Patterns match the whole URL, so a leading space, a bare "https:" and other schemes are all
  // refused.
  const Case cases[] = {
      {"https://example.org/help?q=1", true}, {"http://example.org", true}, {"mailto:teacher@example.org", true},
      {"tel:+8610", true},                    {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"ftp://example.org", false},           {"https:", false},             {" https://example.org", false},
  };
  for (const Case& c : cases) {
    const CommandResponse answer = call("open_url", {{"url", c.url}});
    if (c.admitted) EXPECT_FALSE(answer.is_error()) << c.url << ": " << answer.error;
    else EXPECT_EQ(answer.error, "Not allowed to open url " + c.url);
  }
  // Even an admitted URL is refused when a program is named, and the message names that program.
  EXPECT_EQ(call("open_url", {{"url", "https://example.org"}, {"with", "firefox"}}).error,
            "Not allowed to open url https://example.org with firefox");
  // Only the four admitted URLs reached the system opener; the named-program request did not.
  EXPECT_EQ(system->opened().size(), 4u);
}

TEST_F(OpenerPluginTest, OpensOnlyFilesChosenInASaveDialog) {
  // Non-ASCII names check that paths reach the opener unchanged.
  const auto saved = home.root() / "三年级-座位表.xlsx";
  const auto picked = home.root() / "名单.xlsx";
  write_text(saved, "x");
  write_text(picked, "x");
  // A grant or an open-dialog pick does not admit opening; only a save-dialog pick does.
  scope->grant(home.app() / "seating.db");
  scope->add_pick(saved, FileAccessScope::Origin::save_dialog);
  scope->add_pick(picked, FileAccessScope::Origin::open_dialog);

  // A successful open answers JSON null.
  EXPECT_TRUE(call("open_path", {{"path", saved.string()}}).json.is_null());
  EXPECT_EQ(system->opened(), std::vector<std::string>{saved.string()});
  for (const auto& refused : {picked, home.app() / "seating.db", home.root() / "other.xlsx"})
    EXPECT_EQ(call("open_path", {{"path", refused.string()}}).error, "Not allowed to open path " + refused.string());
  // Naming a program refuses even the saved file.
  EXPECT_EQ(call("open_path", {{"path", saved.string()}, {"with", "/bin/sh"}}).error,
            "Not allowed to open path " + saved.string() + " with /bin/sh");
  // Only the one admitted open reached the system.
  EXPECT_EQ(system->opened().size(), 1u);
}

// A save pick made before its folder was replaced by a link does not admit the file now reached
// through that link.
TEST_F(OpenerPluginTest, AChosenFileIsNotOpenedOnceItsFolderBecameALink) {
  const auto chosen = home.root() / "exports", other = home.root() / "other";
  std::filesystem::create_directories(chosen);
  std::filesystem::create_directories(other);
  write_text(other / "座位表.xlsx", "x");
  scope->add_pick(chosen / "座位表.xlsx", FileAccessScope::Origin::save_dialog);
  // The picked folder is still empty, so it can be removed and its path taken over by a link.
  std::filesystem::remove(chosen);
  std::filesystem::create_directory_symlink(other, chosen);

  const auto path = (chosen / "座位表.xlsx").string();
  // The file exists through the link, yet it is refused and nothing is opened.
  EXPECT_EQ(call("open_path", {{"path", path}}).error, "Not allowed to open path " + path);
  EXPECT_TRUE(system->opened().empty());
}

// The system opener's failure text is the whole error. Argument errors still come before any open.
TEST_F(OpenerPluginTest, AnswersTheSystemsFailure) {
  // From here every open reports this failure.
  system->fail_with("no application handles this file");
  EXPECT_EQ(call("open_url", {{"url", "https://example.org"}}).error, "no application handles this file");
  // A missing path is rejected before the system opener is asked.
  EXPECT_EQ(call("open_path", Json::object()).error,
            "invalid args `path` for command `open_path`: command open_path missing required key path");
}

}  // namespace
}  // namespace quillane
