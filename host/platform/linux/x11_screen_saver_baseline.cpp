/*
 * Reads and writes the X server's screen saver and DPMS state, and keeps a copy of it as five
 * integers in a root window property. Storing and reading back share one field order and check
 * each other through type, format and count. A separate selection, owned through a window of the
 * holder's connection, shows whether a holder is alive. The writing functions only queue their
 * requests, so the caller has to sync or close the display.
 */
#include "host/platform/linux/x11_screen_saver_baseline.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

#include <array>

namespace plumo {

namespace {

constexpr const char* kBaselineProperty = "_PLUMO_TV_SCREEN_SAVER_BASELINE";
constexpr const char* kHolderSelection = "_PLUMO_TV_SCREEN_SAVER_HOLDER";
constexpr int kBaselineFields = 5;

bool has_dpms(Display* display) {
  int event_base = 0;
  int error_base = 0;
  return DPMSQueryExtension(display, &event_base, &error_base) && DPMSCapable(display);
}

// False makes the server create the atom if it does not exist yet, so a lookup works before
// anything was stored.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

}  // namespace

X11ScreenSaverSettings read_screen_saver_settings(Display* display) {
  X11ScreenSaverSettings settings;
  XGetScreenSaver(display, &settings.timeout, &settings.interval, &settings.prefer_blanking, &settings.allow_exposures);
  if (has_dpms(display)) {
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display, &level, &enabled);
    settings.dpms_enabled = enabled;
  }
  return settings;
}

// Switches DPMS on or off but leaves its standby, suspend and off times alone, since the settings
// do not carry them.
void apply_screen_saver_settings(Display* display, const X11ScreenSaverSettings& settings) {
  XSetScreenSaver(display, settings.timeout, settings.interval, settings.prefer_blanking, settings.allow_exposures);
  if (has_dpms(display)) {
    if (settings.dpms_enabled) {
      DPMSEnable(display);
    } else {
      DPMSDisable(display);
    }
  }
}

std::optional<X11ScreenSaverSettings> stored_screen_saver_baseline(Display* display) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), atom(display, kBaselineProperty), 0,
                                        kBaselineFields, False, XA_INTEGER, &type, &format, &count, &remaining, &data);
  std::optional<X11ScreenSaverSettings> baseline;
  // An absent property comes back with type None and count 0, so it reads as no baseline, as does
  // one of another shape.
  if (status == Success && type == XA_INTEGER && format == 32 && count == kBaselineFields) {
    // Xlib hands 32-bit items back as longs.
    const auto* values = reinterpret_cast<const long*>(data);
    // Stored values 600, 600, 1, 1, 1 give a timeout and interval of 600, both preferences 1 and
    // DPMS on.
    baseline = X11ScreenSaverSettings{static_cast<int>(values[0]), static_cast<int>(values[1]),
                                      static_cast<int>(values[2]), static_cast<int>(values[3]), values[4] != 0};
  }
  if (data != nullptr) XFree(data);
  return baseline;
}

void store_screen_saver_baseline(Display* display, const X11ScreenSaverSettings& settings) {
  // Format 32 makes Xlib read an array of long, even where long has 64 bits; an array of int would
  // be misread there.
  const std::array<long, kBaselineFields> values{settings.timeout, settings.interval, settings.prefer_blanking,
                                                 settings.allow_exposures, settings.dpms_enabled ? 1 : 0};
  XChangeProperty(display, DefaultRootWindow(display), atom(display, kBaselineProperty), XA_INTEGER, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(values.data()), kBaselineFields);
}

void clear_screen_saver_baseline(Display* display) {
  XDeleteProperty(display, DefaultRootWindow(display), atom(display, kBaselineProperty));
}

void claim_screen_saver_hold(Display* display) {
  // A selection needs an owning window; an unmapped input-only one is never seen.
  const Window owner = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                                     CopyFromParent, 0, nullptr);
  // The window is never destroyed here: it goes when the connection closes, and the selection then
  // has no owner.
  XSetSelectionOwner(display, atom(display, kHolderSelection), owner, CurrentTime);
}

bool screen_saver_hold_is_claimed(Display* display) {
  return XGetSelectionOwner(display, atom(display, kHolderSelection)) != None;
}

}  // namespace plumo
