/*
 * Wires the event hub, the receiver registry and the display-sleep guard to the dispatcher's
 * commands, and later stops the first two in order. Hub and registry are shared between the
 * commands and the returned BridgeServices, while the guard belongs to its commands alone.
 */
#include "host/app/bridge_commands.h"

#include "host/commands/log_line.h"
#include "host/events/event_commands.h"
#include "host/power/power_commands.h"
#include "host/receivers/receiver_commands.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo {

BridgeServices add_bridge_commands(CommandDispatcher& dispatcher, ScriptRunner run_script,
                                   std::unique_ptr<PowerAssertions> power_assertions) {
  // The registry is built on the hub, so the hub comes first and `receivers` is null until the
  // next statement.
  BridgeServices services{std::make_shared<EventHub>(std::move(run_script)), nullptr};
  services.receivers = std::make_shared<ReceiverRegistry>(services.events, write_stdout_line);
  add_event_commands(dispatcher, services.events);
  add_receiver_commands(dispatcher, services.receivers, write_stdout_line);
  add_power_commands(dispatcher, std::make_shared<DisplaySleepGuard>(std::move(power_assertions), write_stdout_line));
  return services;
}

void BridgeServices::shut_down() const {
  events->detach();
  receivers->destroy_all();
  // Nothing is left half stopped when the process ends.
  plumo_receiver_wait_for_teardowns();
}

}  // namespace plumo
