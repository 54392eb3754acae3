// The run's bridge key: a fresh secret for each process start that the
// injected page script sends with every request, so that only the page we
// injected it into can call host commands.
#pragma once

#include <string>

namespace plumo {

// 16 bytes of the operating system's entropy as 20 Z85 characters. Throws
// std::system_error when the entropy source fails.
std::string generate_bridge_key();

}  // namespace plumo
