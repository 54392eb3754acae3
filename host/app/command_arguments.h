// Reading a command's arguments from its JSON record, with the error texts the
// page receives when a key is missing or has the wrong type.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command_dispatcher.h"

namespace plumo {

struct TextArgument {
  std::optional<std::string> value;
  std::string error;  // when there is no value
};

// "invalid args `{key}` for command `{command}`: " followed by what is wrong.
std::string invalid_argument_error(std::string_view command, std::string_view key, std::string_view problem);

// How the JSON reader describes `value` when it expected `expected`, e.g.
// "invalid type: integer `5`, expected a string".
std::string type_mismatch(const nlohmann::json& value, std::string_view expected);

TextArgument text_argument(const CommandRequest& request, std::string_view key);

}  // namespace plumo
