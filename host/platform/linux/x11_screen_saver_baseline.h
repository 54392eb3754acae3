// The X screen saver and DPMS settings from before a hold, kept on the X
// server itself rather than in our memory. A kiosk ends by signal or crash,
// and the server undoes only the suspension of a client that dies, not the
// zeroed timeout or the disabled DPMS: a baseline kept in the process was
// lost with it, and the next instance saved the zeroed values as its own.
//
// The baseline is a property of the root window, so it lives exactly as long
// as the server whose settings it describes. A holder also owns a selection;
// the server drops that ownership when the holder's connection goes, which
// tells a later instance that the baseline it finds was left by a holder that
// is gone and must be put back.
#pragma once

#include <optional>

struct _XDisplay;

namespace plumo {

struct X11ScreenSaverSettings {
  int timeout = 0;
  int interval = 0;
  int prefer_blanking = 0;
  int allow_exposures = 0;
  bool dpms_enabled = false;
};

// The server's settings as they are now (DPMS as off where the server has none).
X11ScreenSaverSettings read_screen_saver_settings(_XDisplay* display);
void apply_screen_saver_settings(_XDisplay* display, const X11ScreenSaverSettings& settings);

// The baseline left on the server, if any.
std::optional<X11ScreenSaverSettings> stored_screen_saver_baseline(_XDisplay* display);
void store_screen_saver_baseline(_XDisplay* display, const X11ScreenSaverSettings& settings);
void clear_screen_saver_baseline(_XDisplay* display);

// Marks this connection as the live holder until it closes.
void claim_screen_saver_hold(_XDisplay* display);
// Whether some connection (this one or another) holds the screen saver now.
bool screen_saver_hold_is_claimed(_XDisplay* display);

}  // namespace plumo
