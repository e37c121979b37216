/*
 * Pins the lookup order of ResolveAsset against small in-memory tables. A parameterised suite
 * sends one request per case to a fixed set of files, and a separate test covers a table without
 * the page document.
 */
#include "core/asset_resolver.h"

#include <gtest/gtest.h>

#include "core/asset_table_fake.h"

namespace dovro {
namespace {

struct Case {
  const char* request;
  const char* served;  // table path, or "" for none
};

// GoogleTest finds this overload by the argument's type and uses it to show the request and the
// expected path when a case fails.
void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.request << "\" -> " << c.served; }

class ResolveTest : public ::testing::TestWithParam<Case> {};

TEST_P(ResolveTest, PicksTheFirstMatchingFileOrTheDocument) {
  testing::FakeAssetTable files({{"/index.html", "doc"},
                                 {"/chat.js", "c"},
                                 {"/about.html", "about"},
                                 {"/guide/index.html", "guide"},
                                 {"/a/b", "nested"},
                                 {"/sp ace.css", "s"}});
  const ResolvedAsset resolved = ResolveAsset(files.Table(), GetParam().request);
  // Fatal, because the last check reads through the pointer.
  ASSERT_NE(resolved.asset, nullptr);
  EXPECT_EQ(resolved.path, GetParam().served);
  // The reported path and the entry's own path are checked separately, so a right path paired with
  // the wrong file fails.
  EXPECT_EQ(resolved.asset->path, GetParam().served);
}

// For /chat.js// one slash is removed, leaving the name chat.js/. The candidates /chat.js/,
// /chat.js/.html and /chat.js//index.html all miss, so the document is served.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResolveTest,
    ::testing::Values(Case{"/", "/index.html"}, Case{"", "/index.html"},
                      Case{"/index.html", "/index.html"}, Case{"/chat.js", "/chat.js"},
                      Case{"/chat.js/", "/chat.js"},        // one trailing slash goes
                      Case{"/chat.js//", "/index.html"},    // only one
                      Case{"/about", "/about.html"},        // name + ".html"
                      Case{"/guide", "/guide/index.html"},  // name + "/index.html"
                      Case{"/guide/", "/guide/index.html"},
                      Case{"/a%2Fb", "/a/b"},  // decoded before the lookup
                      Case{"/a%2fb", "/a/b"}, Case{"/sp%20ace.css", "/sp ace.css"},
                      Case{"/missing", "/index.html"}, Case{"/favicon.ico", "/index.html"},
                      Case{"/sub/", "/index.html"}, Case{"/sub/deeper/x.js", "/index.html"},
                      Case{"/%2Fchat.js", "/index.html"},  // decodes to "//chat.js"
                      Case{"/chat%zz.js", "/index.html"},  // a bad escape stays literal
                      Case{"/CHAT.JS", "/index.html"}));   // exact, case-sensitive

// The document is only the last candidate: /chat.js is found without it, while / and /other run
// out of candidates and give null.
TEST(ResolveTest, NothingWhenEvenTheDocumentIsMissing) {
  testing::FakeAssetTable files({{"/chat.js", "c"}});
  EXPECT_EQ(ResolveAsset(files.Table(), "/chat.js").asset, files.Table().Find("/chat.js"));
  EXPECT_EQ(ResolveAsset(files.Table(), "/").asset, nullptr);
  EXPECT_EQ(ResolveAsset(files.Table(), "/other").asset, nullptr);
}

}  // namespace
}  // namespace dovro
