/*
 * Converts bytes to Z85 text, one group of four at a time.
 */
#include "host/app/z85.h"

namespace plumo {

std::string z85_encode(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (size_t group = 0; group + 4 <= bytes.size(); group += 4) {
    uint32_t value = (uint32_t{bytes[group]} << 24) | (uint32_t{bytes[group + 1]} << 16) |
                     (uint32_t{bytes[group + 2]} << 8) | uint32_t{bytes[group + 3]};
    char digits[5];
    for (int i = 4; i >= 0; --i) {
      // The remainder yields the last digit first, hence the backward loop: bytes 0, 0, 0, 86 give
      // 86 = 1 * 85 + 1, written "00011".
      digits[i] = kZ85Alphabet[value % 85];
      value /= 85;
    }
    out.append(digits, 5);
  }
  return out;
}

}  // namespace plumo
