// The origin ("scheme://host[:port]") of a page address, used to answer only
// requests from our own page. Scheme and host compare case-insensitively and
// a default port (80 for http, 443 for https) is left out, as browsers do.
#pragma once

#include <string>
#include <string_view>

namespace plumo {

// Empty when `url` has no "scheme://authority" form.
std::string origin_of(std::string_view url);

}  // namespace plumo
