/*
 * Decodes the page's request text into a CommandRequest and encodes a CommandResult as the answer
 * text. Decoding checks size, JSON shape, key and command name in that order, and the first
 * failure picks the error: a request with a wrong key and no "cmd" is refused for its key.
 */
#include "host/page/bridge_message.h"

#include "host/commands/text_limits.h"

namespace plumo {

DecodedBridgeRequest decode_bridge_request(std::string_view text, std::string_view expected_key) {
  if (text.size() > kBridgeRequestMaxBytes) return {false, {}, std::string(kOversizedRequestError)};
  // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing.
  const auto message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return {false, {}, std::string(kMalformedRequestError)};
  const auto key = message.find("key");
  if (key == message.end() || !key->is_string() || key->get_ref<const std::string&>() != expected_key) {
    return {false, {}, std::string(kRefusedKeyError)};
  }
  const auto name = message.find("cmd");
  if (name == message.end() || !name->is_string()) return {false, {}, std::string(kMalformedRequestError)};
  const auto args = message.find("args");
  // Missing or null "args" become an empty object; other JSON types pass through unchanged.
  CommandRequest request{name->get<std::string>(),
                         args == message.end() || args->is_null() ? nlohmann::json::object() : *args};
  return {true, std::move(request), {}};
}

std::string encode_bridge_answer(const CommandResult& result) {
  nlohmann::json answer = result.ok ? nlohmann::json{{"ok", true}, {"value", result.value}}
                                    : nlohmann::json{{"ok", false}, {"error", result.error}};
  // Invalid UTF-8 in a result becomes U+FFFD; the default handler would throw here.
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace plumo
