// Checks the page the executable really carries against the page build and the policy file.

#include "core/embedded_page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string_view>

#include "core/asset_server.h"
#include "core/asset_table_fake.h"
#include "core/brotli.h"

namespace dovro {
namespace {

// A file that cannot be opened fails the test but still yields an empty string: the ASSERT macros
// cannot be used in a function that returns a value.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PageFile(const std::string& name) { return ReadFile(DOVRO_PAGE_DIR "/" + name); }

TEST(EmbeddedPageTest, CarriesExactlyTheBuiltFiles) {
  const AssetTable& table = EmbeddedPageAssets();
  ASSERT_EQ(table.assets.size(), 8u);
  for (const char* name : {"index.html", "styles.css", "app.js", "sodium.js", "chat.js",
                           "worker.js", "pdf.js", "pdf-worker.js"}) {
    const EmbeddedAsset* asset = table.Find(std::string("/") + name);
    ASSERT_NE(asset, nullptr) << name;
    Result<std::string> raw = BrotliDecompress(asset->brotli, asset->raw_size);
    ASSERT_TRUE(raw.ok()) << name << ": " << raw.error().message;
    EXPECT_TRUE(raw.value() == PageFile(name)) << name << " differs from the page build";
  }
}

TEST(EmbeddedPageTest, PolicyConstantsComeFromThePolicyFile) {
  const auto json = nlohmann::json::parse(ReadFile(DOVRO_SOURCE_DIR "/ui/policy.json"));
  const PagePolicy& policy = EmbeddedPagePolicy();
  EXPECT_EQ(policy.asset_scheme, json["assetScheme"].get<std::string>());
  EXPECT_EQ(policy.asset_host, json["assetHost"].get<std::string>());
  EXPECT_EQ(policy.bridge_scheme, json["bridgeScheme"].get<std::string>());
  EXPECT_EQ(policy.style_nonce_marker, json["styleNonceMarker"].get<std::string>());
  EXPECT_EQ(policy.script_nonce_marker, json["scriptNonceMarker"].get<std::string>());
  // Spelled out here instead of read from the JSON, so a change to the base policy must also be
  // made in this test.
  EXPECT_EQ(policy.base_policy,
            "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "connect-src 'self' ipc:; form-action 'none'; "
            "base-uri 'none'; frame-ancestors 'none'");
}

TEST(EmbeddedPageTest, ServedDocumentHasTheExactPolicyAndHashesOfTheServedScripts) {
  SystemNonceSource nonces;
  const AssetServer server(EmbeddedPageAssets(), EmbeddedPagePolicy(), nonces);
  const AssetResponse document = server.Serve("/");
  ASSERT_EQ(document.status, 200);

  // The hash of each script as it is served, computed here, not taken from the packer.
  std::string hashes;
  for (const char* script :
       {"/sodium.js", "/chat.js", "/app.js", "/worker.js", "/pdf.js", "/pdf-worker.js"}) {
    const AssetResponse response = server.Serve(script);
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(response.Header("Content-Type"), "text/javascript");
    // The worker runs under its own response's policy; the page's scripts under the document's.
    EXPECT_EQ(response.Header("Content-Security-Policy"),
              script == std::string_view(kWorkerScriptPath) ||
                      script == std::string_view(kPdfWorkerScriptPath)
                  ? "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'"
                  : "");
    const std::string source = testing::Sha256Source(response.body);
    EXPECT_EQ(source.size(), 53u);
    hashes += " " + source;
  }

  std::smatch nonce;
  const std::regex style_nonce("<style nonce=\"([0-9]{1,20})\">");
  ASSERT_TRUE(std::regex_search(document.body, nonce, style_nonce)) << "style nonce not replaced";
  EXPECT_EQ(document.body.find(EmbeddedPagePolicy().style_nonce_marker), std::string::npos);
  EXPECT_EQ(document.Header("Content-Security-Policy"),
            "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'" + hashes +
                "; style-src 'self' 'unsafe-inline' 'nonce-" + nonce[1].str() +
                "'; img-src 'self' data: blob:; connect-src 'self' ipc:; "
                "form-action 'none'; base-uri 'none'; frame-ancestors 'none'");
  EXPECT_EQ(document.Header("Content-Type"), "text/html");
}

}  // namespace
}  // namespace dovro
