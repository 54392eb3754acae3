/*
 * Registers the pair of commands that switch display sleep off and on again. Both closures share
 * one guard, and a text returned by it is thrown as a CommandError, while no text means success.
 */
#include "power_commands.h"

#include "command_error.h"
#include "command_registration.h"

namespace plumo {

void add_power_commands(CommandDispatcher& dispatcher, std::shared_ptr<DisplaySleepGuard> guard) {
  add_command(dispatcher, "prevent_display_sleep", [guard](const ArgumentReader&, const CommandRequest&) {
    if (auto refusal = guard->prevent()) throw CommandError(*refusal);
    return nullptr;
  });
  add_command(dispatcher, "allow_display_sleep", [guard](const ArgumentReader&, const CommandRequest&) {
    if (auto refusal = guard->allow()) throw CommandError(*refusal);
    return nullptr;
  });
}

}  // namespace plumo
