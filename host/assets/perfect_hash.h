// Minimal perfect hashing over a fixed set of texts ("hash and displace").
// The generator finds one seed per bucket so that every key lands in its own
// slot; the lookup side then needs two hashes and one comparison, whatever the
// number of keys. Both sides share `seeded_hash`, so it must never change
// without regenerating every table.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plumo {

// FNV-1a over the bytes, started from a value mixed from `seed`, finished
// with a 32-bit avalanche so that nearby seeds give unrelated values.
constexpr uint32_t seeded_hash(std::string_view text, uint32_t seed) {
  uint32_t hash = 2166136261u ^ (seed * 0x9e3779b9u);
  for (char c : text) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 16777619u;
  }
  hash ^= hash >> 16;
  hash *= 0x85ebca6bu;
  hash ^= hash >> 13;
  hash *= 0xc2b2ae35u;
  hash ^= hash >> 16;
  return hash;
}

// The slot where `key` would be, given the per-bucket seeds of a table with
// one bucket per slot. The caller compares the key stored there.
constexpr size_t perfect_hash_slot(std::string_view key, std::span<const uint32_t> seeds) {
  const uint32_t bucket = seeded_hash(key, 0) % seeds.size();
  return seeded_hash(key, seeds[bucket]) % seeds.size();
}

struct PerfectHash {
  std::vector<uint32_t> seeds;      // one per bucket; as many buckets as keys
  std::vector<size_t> slot_of_key;  // slot_of_key[i] is the slot of keys[i]
};

// Builds per-bucket seeds for distinct keys; nullopt when the keys are not
// distinct or no working seed turned up within the search limit.
std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace plumo
