// Answers a request path of the page's origin from the embedded table: the
// path is decoded and normalised, then tried as it is, with ".html", as a
// folder's "index.html", and finally as the page itself, so that the page's
// own routes ("/stream") load the page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/assets/embedded_asset_table.h"

namespace plumo {

struct ServedAsset {
  std::string path;  // the table entry that answered
  std::string content_type;
  std::string bytes;  // decompressed
};

struct AssetAnswer {
  std::optional<ServedAsset> asset;
  std::string error;  // when there is no asset
};

// The entry that answers `request_path` (still percent-encoded), or null.
const EmbeddedAsset* resolve_asset(const EmbeddedAssetTable& table, std::string_view request_path);

AssetAnswer serve_asset(const EmbeddedAssetTable& table, std::string_view request_path);

// The entry's original bytes; nullopt when its stream is damaged.
std::optional<std::string> decompress_asset(const EmbeddedAsset& asset);

}  // namespace plumo
