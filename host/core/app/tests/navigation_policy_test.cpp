#include "core/app/navigation_policy.hpp"

#include <gtest/gtest.h>

#include <string>

namespace quillane {
namespace {

// Written without a trailing slash, as the policy functions receive it.
constexpr std::string_view origin = "quillane://localhost";

TEST(NavigationPolicy, OnlyThePagesOwnOriginMayBeShownInPlace) {
  struct Case {
    const char* uri;
    bool allowed;
  };
  // A query or fragment may follow the origin directly. A longer host, user info or a port after
  // the same characters must still be refused, so the check looks at what follows the origin and
  // not just at the prefix.
  const Case cases[] = {
      {"quillane://localhost", true},
      {"quillane://localhost/", true},
      {"quillane://localhost/records?x=1", true},
      {"quillane://localhost/#/class/3", true},
      {"quillane://localhost?x", true},
      {"quillane://localhost#/", true},
      // What a drop, a link or a script led to.
      {"file:///etc/passwd", false},
      {"file:///home/t/%E5%90%8D%E5%8D%95.csv", false},
      {"http://example.com/", false},
      {"https://localhost/", false},
      {"about:blank", false},
      {"data:text/html,<p>x</p>", false},
      {"blob:quillane://localhost/5f0c", false},
      {"quillane-ipc://localhost/plugin%3Asql%7Cexecute", false},
      // Another host behind the same start.
      {"quillane://localhost.example.com/", false},
      {"quillane://localhost@example.com/", false},
      {"quillane://localhost:8080/", false},
      {"quillane://other/", false},
      {"", false},
  };
  // Streaming the URI names the failing case in the test output.
  for (const auto& c : cases) {
    EXPECT_EQ(navigation_allowed(NavigationKind::in_place, c.uri, origin), c.allowed) << c.uri;
  }
}

TEST(NavigationPolicy, NoNewWindowOpensWhateverItWouldShow) {
  // Refused even for the page's own origin.
  for (const char* uri : {"quillane://localhost/", "https://example.com/", "file:///etc/passwd", ""}) {
    EXPECT_FALSE(navigation_allowed(NavigationKind::new_window, uri, origin)) << uri;
  }
}

TEST(NavigationPolicy, AnEmptyOriginAllowsNothing) {
  // With nothing to compare against, no address counts as the page's own.
  EXPECT_FALSE(is_page_address("quillane://localhost/", ""));
}

TEST(NavigationPolicy, TheLogLineNamesWhatWasRefusedAndKeepsALongAddressShort) {
  EXPECT_EQ(refused_navigation_text(NavigationKind::in_place, "file:///etc/passwd"),
            "quillane host: the window stays on its page, refused file:///etc/passwd");
  EXPECT_EQ(refused_navigation_text(NavigationKind::new_window, "http://example.com/"),
            "quillane host: refused a new window for http://example.com/");
  // A data address of about five million characters.
  const std::string long_data = "data:text/plain," + std::string(5'000'000, 'a');
  const std::string line = refused_navigation_text(NavigationKind::in_place, long_data);
  // The line must be cut to under 400 characters.
  EXPECT_LT(line.size(), 400u);
  // The cut keeps the start of the address, so the refused scheme can still be read.
  EXPECT_TRUE(line.starts_with("quillane host: the window stays on its page, refused data:text/plain,aaa")) << line;
}

}  // namespace
}  // namespace quillane
