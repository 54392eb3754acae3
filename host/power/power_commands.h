// "prevent_display_sleep" and "allow_display_sleep": the page's hold on the
// display-sleep guard while a stream is shown. Each answers when the system
// has answered the guard, so the main thread never waits for it.
#pragma once

#include <memory>

#include "host/commands/command_dispatcher.h"
#include "host/power/display_sleep_guard.h"

namespace plumo {

void add_power_commands(CommandDispatcher& dispatcher, std::shared_ptr<DisplaySleepGuard> guard);

}  // namespace plumo
