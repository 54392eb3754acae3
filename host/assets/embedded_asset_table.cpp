// Exact lookup in the generated table.
#include "host/assets/embedded_asset_table.h"

#include "host/assets/perfect_hash.h"

namespace plumo {

// Keeps only views, so the arrays behind both spans must outlive the table.
EmbeddedAssetTable::EmbeddedAssetTable(std::span<const EmbeddedAsset> slots, std::span<const uint32_t> seeds)
    : slots_(slots), seeds_(seeds) {}

const EmbeddedAsset* EmbeddedAssetTable::find(std::string_view path) const {
  // With no seeds the slot calculation would take a remainder by zero.
  if (slots_.empty()) return nullptr;
  const EmbeddedAsset& candidate = slots_[perfect_hash_slot(path, seeds_)];
  // An unknown path also hashes to some slot; only this comparison rejects it.
  return candidate.path == path ? &candidate : nullptr;
}

}  // namespace plumo
