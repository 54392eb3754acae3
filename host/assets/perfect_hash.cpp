// Seed search for the minimal perfect hash: buckets are placed largest first,
// each trying seeds until all of its keys fall on free slots.
#include "host/assets/perfect_hash.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace plumo {

namespace {
constexpr uint32_t kSeedLimit = 1u << 24;
}

std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
  const size_t count = keys.size();
  // Equal keys hash alike under every seed, so they could never be given separate slots.
  if (std::set<std::string>(keys.begin(), keys.end()).size() != count) return std::nullopt;
  PerfectHash result{std::vector<uint32_t>(count, 0), std::vector<size_t>(count, 0)};
  if (count == 0) return result;

  std::vector<std::vector<size_t>> buckets(count);
  // Seed 0 is reserved for choosing the bucket, exactly as perfect_hash_slot does; the search
  // below therefore starts at 1.
  for (size_t i = 0; i < count; ++i) buckets[seeded_hash(keys[i], 0) % count].push_back(i);
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  // Large buckets need several free slots under one seed, so they go first, while most of the
  // table is free.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return buckets[a].size() > buckets[b].size(); });

  std::vector<bool> taken(count, false);
  for (size_t bucket : order) {
    const auto& members = buckets[bucket];
    // The order is by falling size, so only empty buckets remain; their seed stays 0.
    if (members.empty()) break;
    bool placed = false;
    for (uint32_t seed = 1; seed < kSeedLimit && !placed; ++seed) {
      std::vector<size_t> slots;
      for (size_t key : members) {
        const size_t slot = seeded_hash(keys[key], seed) % count;
        // Stops on a slot used by an earlier bucket or by this one. The list is then shorter than
        // the bucket, which makes the test below try the next seed.
        if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) break;
        slots.push_back(slot);
      }
      if (slots.size() != members.size()) continue;
      // Slots are marked only once the whole bucket fits, so a failed seed leaves nothing to undo.
      for (size_t i = 0; i < members.size(); ++i) {
        taken[slots[i]] = true;
        result.slot_of_key[members[i]] = slots[i];
      }
      result.seeds[bucket] = seed;
      placed = true;
    }
    if (!placed) return std::nullopt;
  }
  return result;
}

}  // namespace plumo
