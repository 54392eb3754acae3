/*
 * Connects two page commands to the display-sleep guard, turning the guard's optional error text
 * into a command result.
 */
#include "host/power/power_commands.h"

#include "host/commands/command_registration.h"

namespace plumo {

namespace {

// No refusal text means success, which includes requests the guard settles without asking the
// system.
DisplaySleepGuard::Answer answer_with(CommandAnswer answer) {
  return [answer = std::move(answer)](std::optional<std::string> refusal) {
    answer(refusal ? CommandResult::failure(std::move(*refusal)) : CommandResult::success());
  };
}

}  // namespace

void add_power_commands(CommandDispatcher& dispatcher, std::shared_ptr<DisplaySleepGuard> guard) {
  // Both handlers hold a shared reference, so the guard lives at least as long as they do.
  add_deferred_command(dispatcher, "prevent_display_sleep",
                       [guard](const ArgumentReader&, const CommandRequest&, CommandAnswer answer) {
                         guard->prevent(answer_with(std::move(answer)));
                       });
  add_deferred_command(dispatcher, "allow_display_sleep",
                       [guard](const ArgumentReader&, const CommandRequest&, CommandAnswer answer) {
                         guard->allow(answer_with(std::move(answer)));
                       });
}

}  // namespace plumo
