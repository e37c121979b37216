// The name, app id and version have one source, ui/identity.json; everything that carries a copy of
// them (the compiled-in constants, the desktop files, the npm manifest, the page the executable
// serves) must agree with it.

#include "core/app_identity.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "core/brotli.h"
#include "core/embedded_page.h"

namespace dovro {
namespace {

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(AppIdentityTest, EveryCopyAgreesWithTheIdentityFile) {
  const auto identity = ReadJson(DOVRO_SOURCE_DIR "/ui/identity.json");
  const std::string version = identity.at("version");
  EXPECT_EQ(kVersion, version);
  EXPECT_EQ(kProductName, identity.at("productName").get<std::string>());
  EXPECT_EQ(kPackageName, identity.at("packageName").get<std::string>());
  EXPECT_EQ(kAppId, identity.at("appId").get<std::string>());
  EXPECT_EQ(std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
                std::to_string(kVersionMicro),
            version);

  // The desktop entry and the vault type's definition are named by the app id; the entry says
  // which windows are its own, and both name the icon by it.
  const std::string packaging = DOVRO_SOURCE_DIR "/packaging/" + std::string(kAppId);
  for (const auto& [file, lines] : {
           std::pair{packaging + ".desktop",
                     std::vector{"\nStartupWMClass=" + std::string(kAppId) + "\n",
                                 "\nIcon=" + std::string(kAppId) + "\n"}},
           std::pair{packaging + ".mime.xml",
                     std::vector{"<icon name=\"" + std::string(kAppId) + "\"/>"}},
       }) {
    std::ifstream in(file);
    ASSERT_TRUE(in) << file;
    const std::string text(std::istreambuf_iterator<char>(in), {});
    for (const std::string& line : lines) EXPECT_NE(text.find(line), std::string::npos) << file;
  }

  const auto package = ReadJson(DOVRO_SOURCE_DIR "/package.json");
  EXPECT_EQ(package.at("version"), version) << "package.json";
  EXPECT_EQ(package.at("name"), identity.at("packageName")) << "package.json";

  const EmbeddedAsset* page = EmbeddedPageAssets().Find("/index.html");
  ASSERT_NE(page, nullptr);
  Result<std::string> html = BrotliDecompress(page->brotli, page->raw_size);
  ASSERT_TRUE(html.ok());
  EXPECT_NE(html.value().find(std::string(kProductName) + " v" + version + "&nbsp;"),
            std::string::npos)
      << "the served page's footer";
}

}  // namespace
}  // namespace dovro
