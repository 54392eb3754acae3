// UTF-8 handling for texts that cross into and out of the receiver's C
// interface: bytes from the receiver become valid UTF-8 (so a malformed text
// still makes an event), and log lines shorten texts without splitting a
// character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plumo {

// Decodes bytes as UTF-8, replacing each maximal ill-formed subsequence with
// U+FFFD (the Unicode standard's recommended practice). A null pointer reads as
// the empty text.
std::string utf8_with_replacement(const char* bytes);

// The longest prefix of a valid UTF-8 text that is at most max_bytes long and
// ends on a character boundary.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

}  // namespace plumo
