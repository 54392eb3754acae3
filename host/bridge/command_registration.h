// Registers a command body on the dispatcher so that every way it can end
// becomes an answer: its JSON result, the text of a CommandError it threw, or,
// for any other exception (a fault, not a refusal), "command {name} failed: {what}".
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "argument_reader.h"
#include "command_dispatcher.h"

namespace plumo {

// The body reads its arguments through the reader, which names the command in its errors.
using CommandBody = std::function<nlohmann::json(const ArgumentReader& args, const CommandRequest& request)>;

void add_command(CommandDispatcher& dispatcher, const std::string& name, CommandBody body);

}  // namespace plumo
