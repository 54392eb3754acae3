// The minimal perfect hash: every key gets its own slot and lookups are exact.
#include "host/assets/perfect_hash.h"

#include <gtest/gtest.h>

#include <set>

#include "asset_table_fixture.h"

namespace plumo {
namespace {

// The counts run from a single key, the smallest table, up to 500, where collisions are certain to
// need solving.
TEST(PerfectHash, PlacesManyKeysInDistinctSlots) {
  for (size_t count : {1u, 2u, 19u, 500u}) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < count; ++i) keys.push_back("/assets/chunk-" + std::to_string(i) + ".js");
    const auto hash = build_perfect_hash(keys);
    ASSERT_TRUE(hash) << count;
    std::set<size_t> slots;
    for (size_t i = 0; i < count; ++i) {
      // Lookups have just the seeds to go on, so the slot they compute must be the one the builder
      // assigned.
      EXPECT_EQ(perfect_hash_slot(keys[i], hash->seeds), hash->slot_of_key[i]);
      slots.insert(hash->slot_of_key[i]);
    }
    EXPECT_EQ(slots.size(), count);
  }
}

// Equal keys hash alike under any seed and can never be separated, so the builder gives up with an
// empty result.
TEST(PerfectHash, RefusesDuplicateKeys) { EXPECT_FALSE(build_perfect_hash({"/a", "/b", "/a"})); }

TEST(PerfectHash, TableFindsOnlyExactPaths) {
  const AssetTableFixture fixture(AssetFiles{{"/index.html", "i"}, {"/pair.html", "p"}, {"/logo.png", "l"}});
  for (const char* path : {"/index.html", "/pair.html", "/logo.png"}) {
    const EmbeddedAsset* asset = fixture.table().find(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(asset->path, path);
  }
  // A perfect hash can also give a slot to a path that was never a key, so the lookup must compare
  // the stored path before answering.
  for (const char* path : {"", "/", "/index.htm", "/Index.html", "/logo.png/", "index.html"}) {
    EXPECT_EQ(fixture.table().find(path), nullptr) << path;
  }
}

}  // namespace
}  // namespace plumo
