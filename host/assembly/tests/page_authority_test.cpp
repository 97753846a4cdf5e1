/*
 * Checks make_page_authority over a table of window labels and page URLs. Only the window "main"
 * on a page whose origin exactly matches one of the given origins is admitted. Every refusal
 * carries the ACL message naming the command.
 */
#include "assembly/page_authority.hpp"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(PermissionAuthority, GrantsTheTableToThePageServedUnderTheGivenOrigins) {
  const auto authority = make_page_authority({"quillane://localhost", "http://127.0.0.1:4711"});
  struct Case {
    std::string window, page;
    bool granted;
  };
  // A host that only begins with the local host name, a different port, an empty URL or an empty
  // label must not count as local.
  const std::vector<Case> cases = {
      {"main", "quillane://localhost/", true},
      {"main", "quillane://localhost/index.html#/records", true},
      {"main", "http://127.0.0.1:4711/", true},
      {"main", "http://127.0.0.1:4712/", false},
      {"main", "quillane://localhost.evil.example/", false},
      {"main", "https://example.org/", false},
      {"main", "", false},
      {"other", "quillane://localhost/", false},
      {"", "quillane://localhost/", false},
  };
  for (const auto& c : cases) {
    CommandRequest request;
    request.name = "plugin:sql|select";
    request.context = {c.window, c.window, c.page};
    const auto admitted = authority->admit(request);
    EXPECT_EQ(admitted.ok(), c.granted) << c.window << " " << c.page;
    if (!admitted) {
      EXPECT_EQ(admitted.failure(), "Command plugin:sql|select not allowed by ACL");
    }
  }

  // The local page gets the table's commands only, not every "plugin:" name.
  CommandRequest setter;
  // plugin:window|set_title is not in the table, so even the main window on the local page is
  // refused.
  setter.name = "plugin:window|set_title";
  setter.context = {"main", "main", "quillane://localhost/"};
  EXPECT_EQ(authority->admit(setter).failure(), "Command plugin:window|set_title not allowed by ACL");
}

}  // namespace
}  // namespace quillane
