// The host's start-up calls this once to give the page its commands for the
// native receivers, event subscriptions and the display-sleep guard. It makes
// the process-wide receiver registry, event hub and guard, which live as long
// as the dispatcher's commands do.
//
// Receivers call back on their own threads until they are destroyed, so the
// host, once its event loop has ended (no page script runs by then, though
// after a quit the window may still stand) and before it frees the web view
// host that scripts go through, calls shut_down(): delivery to the page stops
// first, then the receivers go. A held display-sleep assertion is not
// released here: the X server's settings are put back when the guard is
// freed, and the bus services drop their holds when the process's connection
// to them closes.
#pragma once

#include <memory>

#include "host/commands/command_dispatcher.h"
#include "host/events/event_hub.h"
#include "host/power/power_assertions.h"
#include "host/receivers/receiver_registry.h"

namespace plumo {

struct BridgeServices {
  std::shared_ptr<EventHub> events;
  std::shared_ptr<ReceiverRegistry> receivers;

  // Main thread, after the event loop has ended.
  void shut_down() const;
};

// run_script runs a script in the page from any thread, in call order (the web
// view host's evaluate_script); events reach the page through it. The guard
// holds the display awake through power_assertions.
BridgeServices add_bridge_commands(CommandDispatcher& dispatcher, ScriptRunner run_script,
                                   std::unique_ptr<PowerAssertions> power_assertions);

}  // namespace plumo
