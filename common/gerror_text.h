// The text of a failure that GLib reports as a GError: our functions hand
// failures on as text, and the error is the caller's to free, which this does.
// `when_none` stands in where the call gave no error.
#pragma once

#include <glib.h>

#include <string>

namespace plumo {

inline std::string take_error_text(GError* error, const char* when_none = "unknown error") {
  std::string text = error != nullptr ? error->message : when_none;
  g_clear_error(&error);
  return text;
}

}  // namespace plumo
