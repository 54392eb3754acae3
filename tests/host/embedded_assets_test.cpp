// The table compiled into plumo-tv holds exactly the front end's build
// output, byte for byte, and serves the page's own routes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "asset_table_fixture.h"
#include "host/app/application_context.h"
#include "host/assets/asset_server.h"

namespace plumo {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// text, just like an empty file, so this function reports no error itself.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The comparison runs both ways: each file on disk must be found in the table with equal bytes,
// and the final count rules out table entries that have no file, such as leftovers of an earlier
// front-end build.
TEST(EmbeddedAssets, EveryFileOfTheBuildOutputDecompressesToItsBytes) {
  const fs::path dist = PLUMO_FRONTEND_DIST;
  size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    // Table keys are request paths, so the relative path gets a leading slash and forward slashes
    // on any platform: assets/a.js becomes /assets/a.js.
    const std::string path = "/" + fs::relative(entry.path(), dist).generic_string();
    const EmbeddedAsset* asset = embedded_asset_table().find(path);
    ASSERT_NE(asset, nullptr) << path;
    const auto bytes = decompress_asset(*asset);
    ASSERT_TRUE(bytes) << path;
    // Comparing inside EXPECT_TRUE keeps a mismatch down to the path; EXPECT_EQ would print both
    // files' contents.
    EXPECT_TRUE(*bytes == read_file(entry.path())) << path;
  }
  EXPECT_EQ(embedded_asset_table().entries().size(), files);
}

// The test above follows whatever the build put out, so it would still pass if one of these files
// went missing from the build. The fixed list catches that.
TEST(EmbeddedAssets, HoldsTheStaticFilesOfTheFrontEnd) {
  for (const char* path : {"/index.html", "/pair.html", "/manifest.json", "/favico.svg", "/.well-known/assetlinks.json",
                           "/.well-known/apple-app-site-association", "/logo.png", "/logo-prod.png",
                           "/logo-staging.png", "/preview.png", "/preview-prod.png", "/preview-staging.png"}) {
    EXPECT_NE(embedded_asset_table().find(path), nullptr) << path;
  }
}

// The cases cover the steps from request to file: an empty path or "/" means the index page,
// "/pair" finds pair.html, "/stream" has no file of its own and falls back to the index page, a
// trailing slash is dropped, and %2E is decoded to a dot before the lookup.
TEST(EmbeddedAssets, ServesThePageForItsRoutes) {
  const struct {
    const char* request;
    const char* served;
    const char* type;
  } cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/stream", "/index.html", "text/html"},
      {"/pair", "/pair.html", "text/html"},
      {"/manifest.json/", "/manifest.json", "application/json"},
      {"/favico%2Esvg", "/favico.svg", "image/svg+xml"},
  };
  for (const auto& c : cases) {
    const AssetAnswer answer = serve_asset(embedded_asset_table(), c.request);
    ASSERT_TRUE(answer.asset) << c.request;
    EXPECT_EQ(answer.asset->path, c.served);
    EXPECT_EQ(answer.asset->content_type, c.type);
  }
}

// The second argument decides full screen, as the last check shows by passing false.
TEST(ApplicationContext, IsBuiltFromTheEmbeddedAssets) {
  const BuiltContext built = build_application_context(embedded_asset_table(), true);
  ASSERT_TRUE(built.context) << built.error;
  const WindowConfig& window = built.context->main_window;
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Plumo TV");
  EXPECT_EQ(window.width, 1280);
  EXPECT_EQ(window.height, 720);
  EXPECT_TRUE(window.fullscreen);
  EXPECT_TRUE(window.transparent);
  EXPECT_TRUE(window.decorated);
  EXPECT_EQ(built.context->bridge_key.size(), 20u);
  EXPECT_FALSE(build_application_context(embedded_asset_table(), false).context->main_window.fullscreen);
}

TEST(ApplicationContext, FailsWithoutThePage) {
  // The table holds a single asset, so the lookup of the index page is what fails. The caller
  // learns of it through an empty context and an error text.
  const AssetTableFixture fixture(AssetFiles{{"/pair.html", "pair"}});
  const BuiltContext built = build_application_context(fixture.table(), true);
  EXPECT_FALSE(built.context);
  EXPECT_EQ(built.error, "the embedded assets have no /index.html");
}

}  // namespace
}  // namespace plumo
