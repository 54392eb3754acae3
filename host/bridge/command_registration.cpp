/*
 * Wraps a command body in a handler that turns its return value or exception into a CommandResult.
 */
#include "command_registration.h"

#include "command_error.h"

namespace plumo {

void add_command(CommandDispatcher& dispatcher, const std::string& name, CommandBody body) {
  dispatcher.add(name, [name, body = std::move(body)](const CommandRequest& request) {
    try {
      // The reader is a temporary that lasts for this call, so a body must not keep a reference to
      // it.
      return CommandResult::success(body(ArgumentReader(name, request.args), request));
    } catch (const CommandError& refusal) {
      return CommandResult::failure(refusal.what());
    } catch (const std::exception& fault) {
      return CommandResult::failure("command " + name + " failed: " + fault.what());
    } catch (...) {
      return CommandResult::failure("command " + name + " failed");
    }
  });
}

}  // namespace plumo
