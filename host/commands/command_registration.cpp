/*
 * Wraps each command body in a dispatcher handler whose catch blocks turn exceptions into failure
 * answers. The immediate form is built on the deferred one, so both share a single error path.
 */
#include "host/commands/command_registration.h"

#include "host/commands/command_error.h"

namespace plumo {

void add_deferred_command(CommandDispatcher& dispatcher, const std::string& name, DeferredCommandBody body) {
  dispatcher.add(name, [name, body = std::move(body)](const CommandRequest& request, CommandAnswer answer) {
    try {
      // The body gets its own copy of the answer, so the catch blocks still hold one to use when
      // it throws.
      body(ArgumentReader(name, request.args), request, answer);
    } catch (const CommandError& refusal) {
      // CommandError derives from std::exception, so it must be caught first or a refusal would
      // gain the "command ... failed" wording.
      answer(CommandResult::failure(refusal.what()));
    } catch (const std::exception& fault) {
      answer(CommandResult::failure("command " + name + " failed: " + fault.what()));
    } catch (...) {
      answer(CommandResult::failure("command " + name + " failed"));
    }
  });
}

void add_command(CommandDispatcher& dispatcher, const std::string& name, CommandBody body) {
  add_deferred_command(
      dispatcher, name,
      [body = std::move(body)](const ArgumentReader& args, const CommandRequest& request, const CommandAnswer& answer) {
        answer(CommandResult::success(body(args, request)));
      });
}

}  // namespace plumo
