// The power seam of the host: the platform's ways of keeping the display
// awake, tried best first behind one PowerAssertions for the display-sleep
// guard. The application asks for them here and never names a mechanism;
// Linux's, and the order they are tried in, live in gtk/.
#pragma once

#include <memory>

#include "host/commands/log_line.h"
#include "host/power/power_assertions.h"

namespace plumo {

// Main thread, once the process starts. Each refusal that passes a hold on to
// the next mechanism is logged to `log`.
std::unique_ptr<PowerAssertions> create_display_power_assertions(LineSink log);

}  // namespace plumo
