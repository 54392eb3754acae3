// Serving request paths from an embedded table: normalisation, fallbacks,
// content types and damaged entries.
#include "host/assets/asset_server.h"

#include <gtest/gtest.h>

#include "asset_table_fixture.h"
#include "host/assets/content_type.h"

namespace plumo {
namespace {

// Served paths with their uncompressed contents, which the answers are compared with. The PNG
// entry gives its length of 10 because it ends in two NUL bytes, where a plain C text would stop.
const AssetFiles kFiles = {
    {"/index.html", "<!doctype html><title>page</title>"},
    {"/pair.html", "<!doctype html><title>pair</title>"},
    {"/docs/index.html", "docs"},
    {"/assets/index-B7zRnz31.js", "console.log('main')"},
    {"/a b.css", "body{}"},
    {"/.well-known/apple-app-site-association", "{}"},
    {"/logo.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
};

// A path is tried as it is, then as a page with .html, then as a directory's index.html, and ends
// at /index.html, so an unknown path gets the page and not an error. For example, /%70air
// unescapes to /pair, which is served from /pair.html.
TEST(AssetServer, ResolvesRequestPaths) {
  const AssetTableFixture fixture(kFiles);
  const struct {
    const char* request;
    const char* served;
  } cases[] = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/stream", "/index.html"},
      {"/stream/", "/index.html"},
      {"/pair", "/pair.html"},
      {"/pair/", "/pair.html"},
      {"pair", "/pair.html"},
      {"/pair//", "/index.html"},  // only one trailing slash is dropped
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/a%20b.css", "/a b.css"},
      {"/%70air", "/pair.html"},
      {"/a%2", "/index.html"},  // malformed escapes stay as they are
      {"/assets/index-B7zRnz31.js", "/assets/index-B7zRnz31.js"},
      {"/ASSETS/index-B7zRnz31.js", "/index.html"},  // exact, case-sensitive paths
      {"/.well-known/apple-app-site-association", "/.well-known/apple-app-site-association"},
  };
  for (const auto& c : cases) {
    const AssetAnswer answer = serve_asset(fixture.table(), c.request);
    // Stops the test on a missing asset, because the next lines dereference it.
    ASSERT_TRUE(answer.asset) << c.request;
    EXPECT_EQ(answer.asset->path, c.served) << c.request;
    EXPECT_EQ(answer.asset->bytes, kFiles.at(c.served)) << c.request;
  }
}

// Without /index.html the last fallback is gone too. The error names the path after normalising:
// %20 has become a space and the trailing slash is dropped.
TEST(AssetServer, FailsWhenNotEvenThePageIsThere) {
  const AssetTableFixture fixture(AssetFiles{{"/pair.html", "pair"}});
  const AssetAnswer answer = serve_asset(fixture.table(), "/no%20where/");
  EXPECT_FALSE(answer.asset);
  EXPECT_EQ(answer.error, "asset not found: /no where");
}

TEST(AssetServer, ReportsADamagedEntry) {
  AssetTableFixture fixture(AssetFiles{{"/index.html", "<!doctype html>"}});
  // Replaces the stored bytes of the only entry after the table is built: the lookup still
  // succeeds, but unpacking fails, and that is reported as damage, not as a missing asset.
  fixture.slots()[0].compressed = "not brotli";
  const AssetAnswer answer = serve_asset(fixture.table(), "/");
  EXPECT_FALSE(answer.asset);
  EXPECT_EQ(answer.error, "asset is damaged: /index.html");
}

// Only the last extension counts, in either case, so .PNG is image/png and .tar.unknown is
// unknown. A dot in a directory name, as in /dir.d/file, is no extension; whatever is not
// recognised becomes application/octet-stream.
TEST(ContentType, FollowsTheExtension) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-B7zRnz31.js", "text/javascript"},
      {"/assets/index-DfFJpQhw.css", "text/css"},
      {"/logo.PNG", "image/png"},
      {"/favico.svg", "image/svg+xml"},
      {"/manifest.json", "application/json"},
      {"/fonts/x.woff2", "font/woff2"},
      {"/.well-known/apple-app-site-association", "application/octet-stream"},
      {"/archive.tar.unknown", "application/octet-stream"},
      {"/dir.d/file", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for_path(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace plumo
