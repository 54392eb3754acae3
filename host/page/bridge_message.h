// The wire format between the injected page bridge and the host: a request is
// the JSON text {"key", "cmd", "args"}; an answer is the JSON text
// {"ok": true, "value": ...} or {"ok": false, "error": "..."}, which the page
// script turns into a resolved or rejected promise.
#pragma once

#include <string>
#include <string_view>

#include "host/commands/command_dispatcher.h"

namespace plumo {

inline constexpr std::string_view kRefusedKeyError = "request refused: missing or wrong bridge key";
inline constexpr std::string_view kRefusedOriginError = "request refused: not from the application's page";
inline constexpr std::string_view kMalformedRequestError = "request refused: malformed bridge request";
// Past kBridgeRequestMaxBytes; the text is not even parsed.
inline constexpr std::string_view kOversizedRequestError = "request refused: bridge request longer than 1048576 bytes";

struct DecodedBridgeRequest {
  bool accepted = false;
  CommandRequest request;  // when accepted; `window` is left to the caller
  std::string error;       // when refused
};

// Accepts the request only when it carries exactly `expected_key` and is at
// most kBridgeRequestMaxBytes long.
DecodedBridgeRequest decode_bridge_request(std::string_view text, std::string_view expected_key);

std::string encode_bridge_answer(const CommandResult& result);

}  // namespace plumo
