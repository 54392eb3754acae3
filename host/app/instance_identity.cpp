#include "host/app/instance_identity.h"

#include <cstdint>
#include <cstdio>

namespace plumo {

namespace {

// FNV-1a: the same directory gives the same id in every build and process.
uint64_t fnv1a(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char byte : text) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

std::string instance_application_id(std::string_view application_id, const std::optional<std::string>& data_dir) {
  std::string id(application_id);
  if (!data_dir) return id;
  // An id element may not start with a digit.
  char element[24];
  std::snprintf(element, sizeof element, ".d%016llx", static_cast<unsigned long long>(fnv1a(*data_dir)));
  return id + element;
}

}  // namespace plumo
