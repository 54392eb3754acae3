#include "host/events/event_commands.h"

#include "host/commands/command_error.h"
#include "host/commands/command_registration.h"
#include "host/commands/text_limits.h"
#include "host/events/event_name.h"

namespace plumo {

namespace {

std::string valid_event_name(const ArgumentReader& args) {
  std::string event = args.text("event", kEventNameMaxBytes);
  if (!is_valid_event_name(event)) {
    throw CommandError("invalid event name `" + event +
                       "`: only letters, digits, '-', '/', ':' and '_' are allowed in event names");
  }
  return event;
}

}  // namespace

void add_event_commands(CommandDispatcher& dispatcher, std::shared_ptr<EventHub> hub) {
  add_command(dispatcher, "plugin:event|listen", [hub](const ArgumentReader& args, const CommandRequest&) {
    std::string event = valid_event_name(args);
    // Called for its check alone: the result is dropped and delivery does not depend on it.
    args.object("target");
    uint32_t callback_id = args.uint32("handler");
    return hub->listen(event, callback_id);
  });

  add_command(dispatcher, "plugin:event|unlisten", [hub](const ArgumentReader& args, const CommandRequest&) {
    std::string event = valid_event_name(args);
    hub->unlisten(event, args.uint32("eventId"));
    // Becomes JSON null, a success value, even when the hub found no such subscription.
    return nullptr;
  });
}

}  // namespace plumo
