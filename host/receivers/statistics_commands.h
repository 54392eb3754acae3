// The commands behind the on-screen statistics panel. The page polls
// "read_receiver_statistics" once a second per phone while the panel shows:
// it answers with the receiver's figures (a JSON object of running totals and
// current figures, or null while the receiver has no connection), read on the
// WebRTC stack's thread and answered on the main thread, so the commands
// after it are not held up. "statistics_panel_at_start" tells the page whether
// the screen was started with the panel showing (--stats).
#pragma once

#include <memory>

#include "host/commands/command_dispatcher.h"
#include "host/receivers/receiver_registry.h"

namespace plumo {

void add_statistics_commands(CommandDispatcher& dispatcher, std::shared_ptr<ReceiverRegistry> registry,
                             bool panel_at_start);

}  // namespace plumo
