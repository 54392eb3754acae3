// Z85 (ZeroMQ RFC 32): four bytes as five printable characters, so binary
// keys can travel inside script text and JSON without escaping.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace plumo {

inline constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Each group of four bytes is read as a big-endian 32-bit number and written
// as five digits, most significant first. `bytes.size()` must be a multiple of
// four; trailing bytes of an incomplete group are ignored.
std::string z85_encode(std::span<const uint8_t> bytes);

}  // namespace plumo
