/*
 * Tests the policy parser and writer, adding sources to directives, and the SHA-256 hash source of
 * a script.
 */
#include "core/assets/content_security_policy.hpp"

#include <gtest/gtest.h>

namespace quillane {
namespace {

TEST(ContentSecurityPolicy, ParsesLooseTextAndWritesItCanonically) {
  const auto policy = ContentSecurityPolicy::parse("  default-src  'self' ;;img-src 'self'\tdata: ; ");
  EXPECT_EQ(policy.to_string(), "default-src 'self'; img-src 'self' data:");
}

TEST(ContentSecurityPolicy, AddSourcesPutsSelfFirstAndAddsEachSourceOnce) {
  auto policy = ContentSecurityPolicy::parse("default-src 'self'; script-src 'sha256-a'");
  policy.add_sources("script-src", {"'sha256-a'", "'sha256-b'", "'sha256-b'"});
  policy.add_sources("style-src", {});
  // Existing sources keep their place, 'self' is added before the new ones, duplicates are
  // dropped, and an empty addition still creates the directive with 'self'.
  EXPECT_EQ(policy.to_string(), "default-src 'self'; script-src 'sha256-a' 'self' 'sha256-b'; style-src 'self'");
}

TEST(ContentSecurityPolicy, ScriptDigestIsTheBase64Sha256HashSource) {
  // Known SHA-256 of the empty text and of "abc".
  EXPECT_EQ(script_digest(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(script_digest("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // That is 8 characters of "'sha256-", 44 of base64 for the 32-byte hash, and the closing quote.
  EXPECT_EQ(script_digest("abc").size(), 53u);
}

}  // namespace
}  // namespace quillane
