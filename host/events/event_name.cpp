/*
 * Checks event names one Unicode character at a time and builds the receivers' event names from
 * their parts.
 */
#include "host/events/event_name.h"

#include <glib.h>

namespace plumo {

bool is_valid_event_name(std::string_view name) {
  // Validation must come first, because the GLib calls in the loop need well-formed UTF-8. The
  // length is passed since a string_view need not end in a null byte.
  if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
  for (const char* at = name.data(); at < name.data() + name.size(); at = g_utf8_next_char(at)) {
    gunichar character = g_utf8_get_char(at);
    bool allowed =
        g_unichar_isalnum(character) || character == '-' || character == '/' || character == ':' || character == '_';
    if (!allowed) return false;
  }
  return true;
}

std::string receiver_event_name(std::string_view role, std::string_view kind) {
  std::string name = "native-webrtc:";
  name.append(role).append(":").append(kind);
  return name;
}

}  // namespace plumo
