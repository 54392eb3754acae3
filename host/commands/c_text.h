// The check a text passes before it is handed to the receiver's C interface,
// which reads NUL-terminated strings: a NUL inside the text would silently
// cut it short, so such a text is refused with
// "nul byte found in provided data at position: {n}" (n the zero-based byte
// offset of the first NUL).
#pragma once

#include <string>

namespace plumo {

// Returns the text unchanged (its c_str() is the C text) or throws CommandError.
const std::string& checked_c_text(const std::string& text);

}  // namespace plumo
