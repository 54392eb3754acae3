/*
 * Serves a request path in three steps: normalise it, find a table entry for it, and decompress
 * that entry. A failed lookup and a failed decompression both come back as an error text without
 * an asset.
 */
#include "host/assets/asset_server.h"

#include <brotli/decode.h>

#include "host/assets/content_type.h"
#include "host/assets/percent_decoding.h"

namespace plumo {

namespace {
constexpr std::string_view kPage = "/index.html";

std::string normalised_path(std::string_view request_path) {
  std::string path = percent_decode(request_path);
  // Drops one trailing slash, so "/stream/" becomes "/stream" and "/" becomes empty, which the
  // next line turns into the page.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) return std::string(kPage);
  if (path.front() != '/') path.insert(path.begin(), '/');
  return path;
}
}  // namespace

const EmbeddedAsset* resolve_asset(const EmbeddedAssetTable& table, std::string_view request_path) {
  const std::string path = normalised_path(request_path);
  // The order matters: an exact entry wins over the page. "/stream" tries "/stream",
  // "/stream.html", "/stream/index.html", then "/index.html", so null means that even the page is
  // absent.
  for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string(kPage)}) {
    if (const EmbeddedAsset* asset = table.find(candidate)) return asset;
  }
  return nullptr;
}

std::optional<std::string> decompress_asset(const EmbeddedAsset& asset) {
  std::string bytes(asset.size, '\0');
  // Goes in as the room available and comes out as the bytes written; a stream that decodes to
  // more or less than the recorded size is rejected.
  size_t decoded_size = bytes.size();
  const auto result =
      BrotliDecoderDecompress(asset.compressed.size(), reinterpret_cast<const uint8_t*>(asset.compressed.data()),
                              &decoded_size, reinterpret_cast<uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != asset.size) return std::nullopt;
  return bytes;
}

AssetAnswer serve_asset(const EmbeddedAssetTable& table, std::string_view request_path) {
  const EmbeddedAsset* asset = resolve_asset(table, request_path);
  if (!asset) return {std::nullopt, "asset not found: " + normalised_path(request_path)};
  auto bytes = decompress_asset(*asset);
  if (!bytes) return {std::nullopt, "asset is damaged: " + std::string(asset->path)};
  // The type follows the entry found, not the request, so "/stream" answered by the page is sent
  // as text/html.
  return {ServedAsset{std::string(asset->path), std::string(content_type_for_path(asset->path)), std::move(*bytes)},
          {}};
}

}  // namespace plumo
