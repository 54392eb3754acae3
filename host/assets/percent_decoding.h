// Percent-decoding of a request path. A "%" not followed by two hex digits is
// kept as it is, so a malformed path still resolves (to the page) instead of
// failing the request.
#pragma once

#include <string>
#include <string_view>

namespace plumo {

std::string percent_decode(std::string_view text);

}  // namespace plumo
