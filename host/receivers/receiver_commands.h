// The commands through which the page drives the native receiver of each
// role: create, offer, remote description and candidates, video layer
// placement, destroy. Each reads its arguments first (the first bad one
// decides the answer and nothing else happens), prints its log line where it
// has one, and then works on the registry.
#pragma once

#include <memory>

#include "host/commands/command_dispatcher.h"
#include "host/commands/log_line.h"
#include "host/receivers/receiver_registry.h"

namespace plumo {

void add_receiver_commands(CommandDispatcher& dispatcher, std::shared_ptr<ReceiverRegistry> registry, LineSink log);

}  // namespace plumo
