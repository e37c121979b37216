/*
 * Checks the policy functions on short literal policies whose results can be compared as whole
 * strings. A counting nonce source replaces random nonces with 1, 2, 3, so the expected text also
 * shows the order in which they were drawn.
 */
#include "core/content_policy.h"

#include <gtest/gtest.h>

#include "core/asset_table_fake.h"

namespace dovro {
namespace {

// Already in the form FormatPolicy writes, with single spaces, "; " between directives and no
// final semicolon, so parsing and formatting must give it back unchanged.
constexpr std::string_view kBase =
    "default-src 'none'; script-src 'self' 'wasm-unsafe-eval' blob: data:; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:";

TEST(ContentPolicyTest, ParsesAndFormatsWithLooseBlanks) {
  // Holds an empty part between two semicolons and a blank one at the end; neither may become a
  // directive.
  const auto directives = ParsePolicy("  a  x   y ;b;; c z ;  ");
  ASSERT_EQ(directives.size(), 3u);
  EXPECT_EQ(directives[0].name, "a");
  EXPECT_EQ(directives[0].sources, (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(directives[1].sources.empty());
  EXPECT_EQ(FormatPolicy(directives), "a x y; b; c z");
  EXPECT_EQ(FormatPolicy(ParsePolicy(kBase)), kBase);
}

TEST(ContentPolicyTest, EachMarkerGetsItsOwnNonceInBothDocumentAndHeader) {
  testing::CountingNonceSource nonces;
  const std::string_view hashes[] = {"'sha256-A'", "'sha256-B'"};
  const std::string_view inline_hashes[] = {"'sha256-I'"};
  // The style marker comes first in this struct, although script markers are replaced first.
  const PolicyExtension extension{"@STYLE@", "@SCRIPT@", hashes, inline_hashes};
  const ExtendedDocument out =
      ExtendPolicy(kBase,
                   "<style nonce=@STYLE@></style><script nonce=@SCRIPT@></script>"
                   "<script nonce=@SCRIPT@></script><style nonce=@STYLE@>",
                   extension, nonces);

  // Script markers first, each occurrence its own nonce, in document order.
  EXPECT_EQ(out.document,
            "<style nonce=3></style><script nonce=1></script><script nonce=2></script>"
            "<style nonce=4>");
  // New sources follow the existing ones: nonces, then the shared hashes, then the document's own.
  EXPECT_EQ(out.policy,
            "default-src 'none'; "
            "script-src 'self' 'wasm-unsafe-eval' blob: data: 'nonce-1' 'nonce-2' 'sha256-A' "
            "'sha256-B' 'sha256-I'; "
            "style-src 'self' 'unsafe-inline' 'nonce-3' 'nonce-4'; "
            "img-src 'self' data: blob:");
}

TEST(ContentPolicyTest, SelfIsAddedOnlyWhenSomethingIsAppended) {
  testing::CountingNonceSource nonces;
  const std::string_view hashes[] = {"'sha256-A'"};

  // Nothing to add: the policy stays exactly as it was, 'self' is not forced in.
  const ExtendedDocument untouched = ExtendPolicy(
      "script-src blob:; style-src data:", "<p>no markers</p>", {"@S@", "@J@", {}, {}}, nonces);
  EXPECT_EQ(untouched.policy, "script-src blob:; style-src data:");
  EXPECT_EQ(untouched.document, "<p>no markers</p>");
  // No nonce was drawn, so the next call starts at 1.
  EXPECT_EQ(nonces.last_, 0u);

  // The script directive grows by a hash alone, without a marker in the document, and the style
  // directive by a nonce alone.
  const ExtendedDocument widened =
      ExtendPolicy("script-src blob:; style-src data:", "@S@", {"@S@", "@J@", hashes, {}}, nonces);
  EXPECT_EQ(widened.policy, "script-src blob: 'self' 'sha256-A'; style-src data: 'self' 'nonce-1'");
}

// The new directive goes to the end. No script-src appears, because there is neither a script
// nonce nor a hash to put in it.
TEST(ContentPolicyTest, AMissingDirectiveIsCreated) {
  testing::CountingNonceSource nonces;
  const ExtendedDocument out =
      ExtendPolicy("default-src 'none'", "@S@", {"@S@", "@J@", {}, {}}, nonces);
  EXPECT_EQ(out.policy, "default-src 'none'; style-src 'self' 'nonce-1'");
}

}  // namespace
}  // namespace dovro
