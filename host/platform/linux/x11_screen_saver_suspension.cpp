/*
 * Holds the display awake by suspending the X screen saver and zeroing the server-wide settings,
 * with the earlier ones stored on the server first. An open display_ means held: create opens it,
 * and restore, reached from release or the destructor, puts the settings back and closes it.
 */
#include "host/platform/linux/x11_screen_saver_suspension.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace plumo {

namespace {

constexpr const char* kSuspendCall = "XScreenSaverSuspend";

// XScreenSaverSuspend needs version 1.1 of the MIT-SCREEN-SAVER extension.
bool can_suspend(Display* display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  return XScreenSaverQueryExtension(display, &event_base, &error_base) &&
         XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

}  // namespace

X11ScreenSaverSuspension::X11ScreenSaverSuspension() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  const std::optional<X11ScreenSaverSettings> left_over = stored_screen_saver_baseline(display);
  // A claimed hold belongs to a live holder, whose settings must stay as they are.
  if (left_over && !screen_saver_hold_is_claimed(display)) {
    apply_screen_saver_settings(display, *left_over);
    clear_screen_saver_baseline(display);
  }
  XCloseDisplay(display);
}

X11ScreenSaverSuspension::~X11ScreenSaverSuspension() {
  if (display_ != nullptr) restore();
}

void X11ScreenSaverSuspension::create(const std::string&, PowerAssertionDone done) {
  if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr)
    return done(PowerAssertionResult::failure("XOpenDisplay", PowerAssertionResult::kUnspecifiedFailure));
  // Closing and clearing display_ leaves the object not held, so no restore runs and a later
  // create starts afresh.
  if (!can_suspend(display_)) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return done(PowerAssertionResult::failure(kSuspendCall, PowerAssertionResult::kUnspecifiedFailure));
  }
  XScreenSaverSuspend(display_, True);
  // A baseline already on the server was stored by an earlier holder: the
  // settings now are that holder's zeroed ones, not the user's.
  const std::optional<X11ScreenSaverSettings> stored = stored_screen_saver_baseline(display_);
  saved_ = stored ? *stored : read_screen_saver_settings(display_);
  // Stored before anything is zeroed, so a death from here on still leaves the true values to put
  // back.
  if (!stored) store_screen_saver_baseline(display_, saved_);
  claim_screen_saver_hold(display_);
  // With a saved timeout of 600 and DPMS on, held has 0 and off; interval and the two preferences
  // stay as saved.
  X11ScreenSaverSettings held = saved_;
  held.timeout = 0;
  held.dpms_enabled = false;
  apply_screen_saver_settings(display_, held);
  XSync(display_, False);
  done(PowerAssertionResult::success(kMechanism, ++last_id_));
}

void X11ScreenSaverSuspension::release(uint32_t, PowerAssertionDone done) {
  if (display_ != nullptr) restore();
  done(PowerAssertionResult::success(kMechanism));
}

void X11ScreenSaverSuspension::restore() {
  // Settings go back before the baseline is cleared, so dying in between does not lose them.
  apply_screen_saver_settings(display_, saved_);
  clear_screen_saver_baseline(display_);
  XScreenSaverSuspend(display_, False);
  XSync(display_, False);
  XCloseDisplay(display_);
  display_ = nullptr;
}

}  // namespace plumo
