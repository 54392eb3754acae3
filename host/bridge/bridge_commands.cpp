/*
 * Creates the shared objects behind the page's bridge commands and hands them to the functions
 * that register those commands.
 */
#include "bridge_commands.h"

#include "event_commands.h"
#include "log_line.h"
#include "power_commands.h"
#include "receiver_commands.h"
#include "screensaver_inhibitor.h"

namespace plumo {

void register_bridge_commands(CommandDispatcher& dispatcher, ScriptRunner run_script) {
  // Made first because the event commands and the receiver registry are given this same hub.
  auto hub = std::make_shared<EventHub>(std::move(run_script));
  add_event_commands(dispatcher, hub);
  add_receiver_commands(dispatcher, std::make_shared<ReceiverRegistry>(hub, write_stdout_line), write_stdout_line);
  add_power_commands(dispatcher,
                     std::make_shared<DisplaySleepGuard>(std::make_unique<ScreenSaverInhibitor>(), write_stdout_line));
}

}  // namespace plumo
