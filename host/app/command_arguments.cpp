/*
 * Reads a text argument from a command's JSON and words the error when it cannot. text_argument()
 * returns either a value or an error, whose text it builds with invalid_argument_error() and, for
 * a wrong type, type_mismatch().
 */
#include "app/command_arguments.h"

namespace plumo {

namespace {
std::string kind_of(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      return "boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer";
    case nlohmann::json::value_t::number_float:
      return "floating point";
    case nlohmann::json::value_t::string:
      return "string";
    case nlohmann::json::value_t::array:
      return "sequence";
    // Null would land here as well, so type_mismatch() deals with it before calling this.
    default:
      return "map";
  }
}
}  // namespace

std::string invalid_argument_error(std::string_view command, std::string_view key, std::string_view problem) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(problem);
}

std::string type_mismatch(const nlohmann::json& value, std::string_view expected) {
  if (value.is_null()) return "invalid type: null, expected " + std::string(expected);
  // Scalars are quoted in the message, while arrays and objects are only named: true gives
  // "boolean `true`", [1] just "sequence".
  const bool scalar = value.is_primitive();
  return "invalid type: " + kind_of(value) + (scalar ? " `" + value.dump() + "`" : "") + ", expected " +
         std::string(expected);
}

TextArgument text_argument(const CommandRequest& request, std::string_view key) {
  // Arguments that are not a JSON object are reported as lacking the key.
  const auto found = request.args.is_object() ? request.args.find(key) : request.args.end();
  if (!request.args.is_object() || found == request.args.end()) {
    return {std::nullopt,
            invalid_argument_error(request.name, key,
                                   "command " + request.name + " missing required key " + std::string(key))};
  }
  // A key holding null is present but has the wrong type; an empty string is accepted.
  if (!found->is_string())
    return {std::nullopt, invalid_argument_error(request.name, key, type_mismatch(*found, "a string"))};
  return {found->get<std::string>(), {}};
}

}  // namespace plumo
