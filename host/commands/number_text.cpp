#include "host/commands/number_text.h"

#include <array>
#include <charconv>

namespace plumo {

std::string decimal_text(double value) {
  // Fixed notation without a precision is the shortest round-trip form; the
  // widest finite double (about 1.8e308, or 5e-324 with its leading zeros)
  // fits in 330 characters.
  std::array<char, 400> buffer;
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace plumo
