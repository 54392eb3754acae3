// Names of host events. A name is valid when it consists only of letters and
// digits (Unicode ones included) and "-", "/", ":" and "_"; the page can only
// subscribe to valid names, and an event under an invalid name is never sent.
#pragma once

#include <string>
#include <string_view>

namespace plumo {

bool is_valid_event_name(std::string_view name);

// "native-webrtc:{role}:{kind}", the name of a receiver's event.
std::string receiver_event_name(std::string_view role, std::string_view kind);

}  // namespace plumo
