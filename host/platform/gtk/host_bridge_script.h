// The page-side bridge script with this run's key and trusted origin filled
// in (as JSON string literals, so no value can break out of the script).
#pragma once

#include <string>
#include <string_view>

namespace plumo {

// The name of the WebKit script message channel the bridge script posts to.
inline constexpr const char* kBridgeChannelName = "plumoHost";

std::string host_bridge_script(std::string_view bridge_key, std::string_view trusted_origin);

}  // namespace plumo
