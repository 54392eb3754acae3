// Registers a command body on the dispatcher so that every way it can end
// becomes an answer: its JSON result, the text of a CommandError it threw, or,
// for any other exception (a fault, not a refusal), "command {name} failed: {what}".
// A deferred body answers through the answer it is given, now or later; what
// it throws before that is answered the same way.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "host/commands/argument_reader.h"
#include "host/commands/command_dispatcher.h"

namespace plumo {

// The body reads its arguments through the reader, which names the command in its errors.
using CommandBody = std::function<nlohmann::json(const ArgumentReader& args, const CommandRequest& request)>;

using DeferredCommandBody =
    std::function<void(const ArgumentReader& args, const CommandRequest& request, CommandAnswer answer)>;

void add_command(CommandDispatcher& dispatcher, const std::string& name, CommandBody body);
void add_deferred_command(CommandDispatcher& dispatcher, const std::string& name, DeferredCommandBody body);

}  // namespace plumo
