/*
 * Tests the permission-set authority built from the generated permission set and the local page
 * description. Every command in the allowed-command table must be admitted for the main window on
 * a local page, with as many matching grants as the table records. Names outside the table,
 * foreign page addresses and other window labels must be refused with the ACL refusal text. The
 * fixture's check and refusal helpers turn admit's outcome into an optional refusal text, so
 * nullopt means admitted. Further tests show that the dispatcher refuses before plugin lookup, and
 * pin how is_local_call decides locality from a page's origin.
 */
#include "config/permissions/permission_set_authority.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "config/permissions/allowed_command_table.hpp"
#include "core/bridge/dispatcher.hpp"
#include "core/plugins/file_plugins.hpp"

namespace quillane {
namespace {

// The tests below expect the second list to make hosts named from it under .localhost, over http
// or https, count as local too.
const LocalPage window_page{{"quillane://localhost"}, {"quillane", "quillane-ipc"}};

// Both labels are main; the default page is the local index page, so a call with no context comes
// from the one trusted place.
CallingContext main_window(std::string url = "quillane://localhost/index.html") {
  return CallingContext{"main", "main", std::move(url)};
}

class AuthorityTest : public ::testing::Test {
 protected:
  std::optional<std::string> check(std::string name, CallingContext context = main_window()) const {
    CommandRequest request;
    request.name = std::move(name);
    request.context = std::move(context);
    return refusal(request);
  }
  // Admitted maps to nullopt and refused to the failure text, so tests compare one optional
  // against an exact message.
  std::optional<std::string> refusal(const CommandRequest& request) const {
    const auto admitted = authority->admit(request);
    return admitted ? std::nullopt : std::optional(admitted.failure());
  }
  // Held in a shared_ptr so the dispatcher test can hand the same authority to a Dispatcher.
  std::shared_ptr<PermissionSetAuthority> authority =
      std::make_shared<PermissionSetAuthority>(std::make_shared<PermissionSet>(build_permission_set()), window_page);
};

TEST_F(AuthorityTest, AdmitsEveryGrantedCommandFromTheLocalPageInTheMainWindow) {
  // Pinning the size keeps the loop below from passing vacuously over an empty table.
  ASSERT_EQ(allowed_command_table().size(), 108u);
  for (const AllowedCommand& command : allowed_command_table()) {
    EXPECT_EQ(check(std::string(command.name)), std::nullopt) << command.name;
    // Compares counts, not just presence, so a grant lost or duplicated in resolution shows up.
    EXPECT_EQ(authority->matching_grants(command.name, main_window()).size(), static_cast<std::size_t>(command.grants));
  }
  EXPECT_EQ(check("plugin:sql|execute", main_window("http://quillane.localhost/")), std::nullopt);
  EXPECT_EQ(check("plugin:sql|execute", main_window("https://quillane-ipc.localhost/x")), std::nullopt);
}

TEST_F(AuthorityTest, RefusesCommandsOutsideTheTableWhateverTheirArguments) {
  // Near misses (case changes, a trailing space, a missing command part, a wildcard) show that
  // names match exactly, and arguments naming the main window do not help.
  for (const char* name : {"plugin:window|set_title", "plugin:window|close", "plugin:webview|create_webview",
                           "plugin:fs|remove", "plugin:fs|read_dir", "plugin:dialog|confirm", "plugin:sql|Execute",
                           "plugin:SQL|execute", "plugin:sql|execute ", "plugin:sql", "plugin:", "plugin:*|*"}) {
    CommandRequest request;
    request.name = name;
    request.context = main_window();
    request.args = {{"window", "main"}, {"label", "main"}, {"origin", "quillane://localhost"}};
    EXPECT_EQ(refusal(request), "Command " + std::string(name) + " not allowed by ACL");
  }
}

TEST_F(AuthorityTest, RefusesEveryCommandToOtherPagesAndOtherWindows) {
  // Lookalike hosts (a suffix, userinfo, another port), other schemes, an empty address, and
  // labels that are a prefix, an extension or a wildcard of main.
  const CallingContext strangers[] = {
      main_window("https://example.org/"),
      main_window("http://127.0.0.1:8080/"),
      main_window("quillane://localhost.example.org/"),
      main_window("quillane://localhost@example.org/"),
      main_window("quillane://localhost:81/"),
      main_window("http://quillane.localhost.example.org/"),
      main_window("ftp://quillane.localhost/"),
      main_window("file:///home/teacher/page.html"),
      main_window("about:blank"),
      main_window(""),
      CallingContext{"settings", "settings", "quillane://localhost/"},
      CallingContext{"mai", "mai", "quillane://localhost/"},
      CallingContext{"main2", "main2", "quillane://localhost/"},
      CallingContext{"*", "*", "quillane://localhost/"},
  };
  for (const CallingContext& stranger : strangers) {
    int admitted = 0;
    // check returns nullopt on admission, so the negation adds one for each admitted command.
    for (const AllowedCommand& command : allowed_command_table()) admitted += !check(std::string(command.name), stranger);
    EXPECT_EQ(admitted, 0) << stranger.window_label << " at " << stranger.page_url;
  }
  EXPECT_EQ(check("plugin:fs|read_file", main_window("https://example.org/")),
            "Command plugin:fs|read_file not allowed by ACL");
}

// The refusal comes before plugin lookup, and a granted name still goes to lookup and can fail
// there.
TEST_F(AuthorityTest, TheDispatcherRefusesBeforeLookupAndLooksUpGrantedNames) {
  FilePluginParts parts;
  parts.folders.config = ::testing::TempDir();
  FilePlugins files = make_file_plugins(std::move(parts));
  Dispatcher dispatcher({files.dialog, files.fs, files.opener}, authority, std::make_shared<WorkerPool>(1));
  auto call = [&](std::string name, CallingContext context = main_window()) {
    CommandRequest request;
    request.name = std::move(name);
    request.context = std::move(context);
    return dispatcher.call(std::move(request)).error;
  };
  EXPECT_EQ(call("plugin:fs|remove"), "Command plugin:fs|remove not allowed by ACL");
  EXPECT_EQ(call("plugin:fs|open"), "Command open not found");  // granted, but no such command here
  // This name passes the ACL, but no app plugin is registered here, so lookup reports the plugin
  // rather than the command.
  EXPECT_EQ(call("plugin:app|version"), "plugin app not found");
  EXPECT_EQ(call("plugin:fs|read_file", main_window("https://example.org/")),
            "Command plugin:fs|read_file not allowed by ACL");
}

TEST(CallingContext, DecidesLocalFromTheOriginOfThePage) {
  struct Case {
    const char* url;
    bool local;
  };
  // Scheme and host compare without case, https's default port 443 is accepted, while the bridge's
  // scheme, bare localhost, userinfo, a backslash and a single slash are not local.
  const Case cases[] = {
      {"quillane://localhost/", true},           {"QUILLANE://LocalHost/index.html", true},
      {"quillane://localhost", true},            {"http://quillane.localhost/", true},
      {"https://quillane-ipc.localhost:443/", true}, {"quillane-ipc://localhost/", false},
      {"http://localhost/", false},              {"http://quillane.localhost@evil.example/", false},
      {"quillane://localhost\\@evil/", false},    {"quillane:/localhost/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_local_call(c.url, window_page), c.local) << c.url;
  // With an explicit origin and no second list, the port must match exactly.
  EXPECT_TRUE(is_local_call("http://127.0.0.1:5173/#/", LocalPage{{"http://127.0.0.1:5173"}, {}}));
  EXPECT_FALSE(is_local_call("http://127.0.0.1:5174/", LocalPage{{"http://127.0.0.1:5173"}, {}}));
}

}  // namespace
}  // namespace quillane
