// The page-side bridge script with this run's key and trusted origin filled
// in (as JSON string literals, so no value can break out of the script), and
// the host's start-up scripts placed inside it, each in a block of its own
// with the bridge in scope as `host`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plumo {

// The name of the WebKit script message channel the bridge script posts to.
inline constexpr const char* kBridgeChannelName = "plumoHost";

std::string host_bridge_script(std::string_view bridge_key, std::string_view trusted_origin,
                               const std::vector<std::string>& start_scripts);

}  // namespace plumo
