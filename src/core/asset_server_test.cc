#include "core/asset_server.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/asset_table_fake.h"

namespace dovro {
namespace {

const PagePolicy kPolicy{"dovro",
                         "localhost",
                         "ipc",
                         "localhost",
                         "@STYLE@",
                         "@SCRIPT@",
                         "default-src 'none'; script-src 'self'; style-src 'self' 'unsafe-inline'"};

// Holds the style marker but no script marker, so serving it draws one nonce and script-src gains
// hashes only.
const std::string kDocument = "<style nonce=\"@STYLE@\">p{}</style><script src=./a.js></script>";

class AssetServerTest : public ::testing::Test {
 protected:
  testing::FakeAssetTable files_{{{"/index.html", kDocument},
                                  {"/a.js", "console.log(1)"},
                                  {"/b.js", "console.log(2)"},
                                  {"/s.css", "p{}"},
                                  {"/logo.png", "\x89PNG"}}};
  testing::CountingNonceSource nonces_;
  // Declared last because it is built from files_ and nonces_, which must exist first.
  AssetServer server_{files_.Table(), kPolicy, nonces_};
};

TEST_F(AssetServerTest, ServesEachFileWithItsTypeAndOrigin) {
  // The path / has no extension of its own: its type comes from the /index.html it resolves to.
  const std::pair<const char*, const char*> cases[] = {{"/a.js", "text/javascript"},
                                                       {"/s.css", "text/css"},
                                                       {"/", "text/html"},
                                                       {"/logo.png", "application/octet-stream"}};
  for (const auto& [path, type] : cases) {
    const AssetResponse response = server_.Serve(path);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.Header("Content-Type"), type) << path;
    EXPECT_EQ(response.Header("Access-Control-Allow-Origin"), "dovro://localhost") << path;
  }
  const AssetResponse script = server_.Serve("/a.js");
  EXPECT_EQ(script.body, "console.log(1)");
  EXPECT_EQ(script.Header("Content-Security-Policy"), "");  // only documents carry it
}

// A worker runs under its own response's policy, not the page's: without one it would have none.
TEST(AssetServerWorkerTest, TheWorkerScriptCarriesThePagesFallbackAndScriptSourcesOnly) {
  testing::FakeAssetTable files{
      {{"/index.html", kDocument},
       {"/a.js", "1"},
       {"/worker.js", "importScripts('./a.js')"},
       {"/pdf-worker.js", "2"}}};
  testing::CountingNonceSource nonces;
  const PagePolicy policy = {kPolicy.asset_scheme, kPolicy.asset_host, kPolicy.bridge_scheme,
                             kPolicy.bridge_host, kPolicy.style_nonce_marker,
                             kPolicy.script_nonce_marker,
                             "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
                             "style-src 'self'; connect-src 'self' ipc:; base-uri 'none'"};
  const AssetServer server(files.Table(), policy, nonces);
  const AssetResponse worker = server.Serve("/worker.js");
  EXPECT_EQ(worker.status, 200);
  EXPECT_EQ(worker.body, "importScripts('./a.js')");
  EXPECT_EQ(worker.Header("Content-Type"), "text/javascript");
  EXPECT_EQ(worker.Header("Content-Security-Policy"),
            "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'");
  EXPECT_EQ(nonces.last_, 0U);  // a worker has no markup to carry a nonce
  EXPECT_EQ(server.Serve("/pdf-worker.js").Header("Content-Security-Policy"),
            "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'");
  EXPECT_EQ(server.Serve("/a.js").Header("Content-Security-Policy"), "");
}

TEST_F(AssetServerTest, DocumentCarriesTheExtendedPolicyWithHashesAndItsNonce) {
  const AssetResponse response = server_.Serve("/index.html");
  EXPECT_EQ(response.body, "<style nonce=\"1\">p{}</style><script src=./a.js></script>");
  // Both scripts in the table are hashed, though the document loads only a.js. The nonce is 1
  // because each test starts with a new counter.
  EXPECT_EQ(response.Header("Content-Security-Policy"),
            "default-src 'none'; script-src 'self' " + testing::Sha256Source("console.log(1)") +
                " " + testing::Sha256Source("console.log(2)") +
                "; style-src 'self' 'unsafe-inline' 'nonce-1'");
}

TEST_F(AssetServerTest, EveryDocumentResponseGetsAFreshNonceInHeaderAndBody) {
  // A missing file is answered with the document, policy and all.
  for (const char* path : {"/", "/index.html", "/favicon.ico", "/sub/"}) {
    const AssetResponse response = server_.Serve(path);
    // The number handed out last must be the one this response carries.
    const std::string nonce = std::to_string(nonces_.last_);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_NE(response.body.find("nonce=\"" + nonce + "\""), std::string::npos) << path;
    EXPECT_TRUE(response.Header("Content-Security-Policy").ends_with("'nonce-" + nonce + "'"))
        << path;
  }
  // Four responses with one style marker each draw four nonces, so none is reused and none is
  // drawn needlessly.
  EXPECT_EQ(nonces_.last_, 4u);
}

TEST(AssetServerSystemNonceTest, RealNoncesDifferAndMatchBetweenHeaderAndDocument) {
  testing::FakeAssetTable files({{"/index.html", kDocument}});
  SystemNonceSource nonces;
  AssetServer server(files.Table(), kPolicy, nonces);
  // Only digits may stand between the quotes, so a marker left unreplaced would not match.
  const std::regex in_body("nonce=\"([0-9]{1,20})\"");
  const std::regex in_header("'nonce-([0-9]{1,20})'");

  // Empty at first, so the first round passes the comparison below and the second compares two
  // real nonces.
  std::string previous;
  for (int i = 0; i < 2; ++i) {
    const AssetResponse response = server.Serve("/");
    // The match results keep iterators into the searched text, so the header is copied into a
    // named string that outlives them.
    const std::string header(response.Header("Content-Security-Policy"));
    std::smatch body_nonce, header_nonce;
    ASSERT_TRUE(std::regex_search(response.body, body_nonce, in_body)) << response.body;
    ASSERT_TRUE(std::regex_search(header, header_nonce, in_header)) << header;
    EXPECT_EQ(body_nonce[1], header_nonce[1]);
    EXPECT_TRUE(body_nonce[1].str() == "0" || body_nonce[1].str()[0] != '0');  // no leading 0
    EXPECT_NE(body_nonce[1], previous);
    previous = body_nonce[1];
  }
}

TEST(AssetServerFaultTest, MissingDocumentIsA500NamingThePath) {
  testing::FakeAssetTable files({{"/a.js", "x"}});
  testing::CountingNonceSource nonces;
  AssetServer server(files.Table(), kPolicy, nonces);
  const AssetResponse response = server.Serve("/nothing%20here");
  EXPECT_EQ(response.status, 500);
  // The path is echoed as requested, with %20 left undecoded.
  EXPECT_EQ(response.body, "asset not found: /nothing%20here");
  EXPECT_EQ(server.Serve("/a.js").status, 200);
}

TEST(AssetServerFaultTest, ADamagedStreamIsA500NotATruncatedFile) {
  testing::FakeAssetTable files({{"/index.html", kDocument}, {"/a.js", "console.log(1)"}});
  // Entry 1 is /a.js, counting from zero. Its recorded size is now one byte more than the stream
  // yields, which must be reported as damage instead of sending what was decompressed.
  files.Entry(1).raw_size += 1;
  testing::CountingNonceSource nonces;
  AssetServer server(files.Table(), kPolicy, nonces);
  const AssetResponse response = server.Serve("/a.js");
  EXPECT_EQ(response.status, 500);
  EXPECT_NE(response.body.find("/a.js"), std::string::npos);
}

}  // namespace
}  // namespace dovro
