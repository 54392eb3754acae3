// The window toolkit's own idle inhibit, the display-sleep guard's second
// choice after the desktop's screen saver service.
#pragma once

#include <memory>

#include "host/power/power_assertions.h"

namespace plumo {

inline constexpr const char* kToolkitIdleInhibitMechanism = "GTK idle inhibit";
std::unique_ptr<PowerAssertions> create_toolkit_idle_inhibitor();

}  // namespace plumo
