// The front end's build output, compiled into the executable: every file
// Brotli-compressed under its request path, placed by a minimal perfect hash
// so that a lookup is two hashes and one exact comparison. The table itself is
// generated at build time by tools/embed-assets; entries are decompressed only
// when served.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace plumo {

struct EmbeddedAsset {
  std::string_view path;        // beginning with "/"
  size_t size = 0;              // bytes once decompressed
  std::string_view compressed;  // Brotli stream
};

class EmbeddedAssetTable {
 public:
  // `slots` in the order the perfect hash places them, one seed per slot.
  EmbeddedAssetTable(std::span<const EmbeddedAsset> slots, std::span<const uint32_t> seeds);

  // The entry whose path is exactly `path`, or null.
  const EmbeddedAsset* find(std::string_view path) const;

  std::span<const EmbeddedAsset> entries() const { return slots_; }

 private:
  std::span<const EmbeddedAsset> slots_;
  std::span<const uint32_t> seeds_;
};

// The table generated from the front end's build output.
const EmbeddedAssetTable& embedded_asset_table();

}  // namespace plumo
