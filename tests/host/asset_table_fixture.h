// A small embedded-asset table built at test time the same way the build
// tool builds the real one (Brotli + perfect hash), for lookup tests that
// need paths the real front end does not have.
#pragma once

#include <brotli/encode.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/assets/embedded_asset_table.h"
#include "host/assets/perfect_hash.h"

namespace plumo {

// Request path -> file bytes.
using AssetFiles = std::map<std::string, std::string>;

class AssetTableFixture {
 public:
  explicit AssetTableFixture(const AssetFiles& files) {
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : files) {
      paths.push_back(path);
      storage_.push_back(std::make_unique<std::string>(path));
      storage_.push_back(std::make_unique<std::string>(compress(bytes)));
    }
    const auto hash = build_perfect_hash(paths);
    seeds_ = hash->seeds;
    slots_.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
      slots_[hash->slot_of_key[i]] = {*storage_[2 * i], files.at(paths[i]).size(), *storage_[2 * i + 1]};
    }
    table_ = std::make_unique<EmbeddedAssetTable>(slots_, seeds_);
  }

  const EmbeddedAssetTable& table() const { return *table_; }
  std::vector<EmbeddedAsset>& slots() { return slots_; }

 private:
  static std::string compress(const std::string& bytes) {
    size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
    std::string out(size, '\0');
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                          reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
  }

  std::vector<std::unique_ptr<std::string>> storage_;
  std::vector<EmbeddedAsset> slots_;
  std::vector<uint32_t> seeds_;
  std::unique_ptr<EmbeddedAssetTable> table_;
};

}  // namespace plumo
