// The host's start-up calls this once to give the page its commands for the
// native receivers, event subscriptions and the display-sleep guard. It makes
// the process-wide receiver registry, event hub and guard, which live as long
// as the dispatcher's commands do; nothing is released at exit.
#pragma once

#include "command_dispatcher.h"
#include "event_hub.h"

namespace plumo {

// run_script runs a script in the page from any thread, in call order (the web
// view host's evaluate_script); events reach the page through it.
void register_bridge_commands(CommandDispatcher& dispatcher, ScriptRunner run_script);

}  // namespace plumo
