// Which addresses the host hands to the system's default handler: web, mail
// and telephone addresses only, so a page can never make the host open a
// local file, run a script address or reach another custom scheme.
#pragma once

#include <string_view>

namespace plumo {

// True when `address` matches ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ as
// an ECMAScript regular expression does (\w an ASCII letter, digit or '_';
// '.' any character but a line feed or carriage return). Matched in one pass
// over the first characters, whatever the address's length.
bool may_open_externally(std::string_view address);

}  // namespace plumo
