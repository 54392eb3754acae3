// The text of a failure that GLib reports as a GError: our functions hand
// failures on as text, and the error is the caller's to free, which this does.
#pragma once

#include <glib.h>

#include <string>

namespace plumo {

inline std::string take_error_text(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  g_clear_error(&error);
  return text;
}

}  // namespace plumo
