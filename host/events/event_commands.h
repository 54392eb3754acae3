// "plugin:event|listen" {event, target, handler} -> event id, and
// "plugin:event|unlisten" {event, eventId}: the page's subscriptions to host
// events. There is one web view, so every target kind reaches it; the target
// must still be a record.
#pragma once

#include <memory>

#include "host/commands/command_dispatcher.h"
#include "host/events/event_hub.h"

namespace plumo {

void add_event_commands(CommandDispatcher& dispatcher, std::shared_ptr<EventHub> hub);

}  // namespace plumo
