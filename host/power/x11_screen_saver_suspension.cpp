/*
 * Keeps a bare X server from blanking by changing its screen saver and DPMS settings over a
 * connection of its own. create opens the connection, saves the current settings and then changes
 * them; restore writes them back and closes the connection, called from release or from the
 * destructor if still held. A non-null display_ marks the hold, and the saved fields have meaning
 * just during that time.
 */
#include "host/power/x11_screen_saver_suspension.h"

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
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
  // Version 1.0 fails this test, while 1.1 and 2.0 pass.
  return XScreenSaverQueryExtension(display, &event_base, &error_base) &&
         XScreenSaverQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 1));
}

bool has_dpms(Display* display) {
  int event_base = 0;
  int error_base = 0;
  return DPMSQueryExtension(display, &event_base, &error_base) && DPMSCapable(display);
}

}  // namespace

X11ScreenSaverSuspension::~X11ScreenSaverSuspension() {
  if (display_ != nullptr) restore();
}

void X11ScreenSaverSuspension::create(const std::string&, PowerAssertionDone done) {
  if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr)
    return done(PowerAssertionResult::failure("XOpenDisplay", PowerAssertionResult::kUnspecifiedFailure));
  // Checked before any setting is touched, so a server without support is left as it was.
  if (!can_suspend(display_)) {
    XCloseDisplay(display_);
    display_ = nullptr;
    return done(PowerAssertionResult::failure(kSuspendCall, PowerAssertionResult::kUnspecifiedFailure));
  }
  XScreenSaverSuspend(display_, True);
  // Read before the timeout is set to 0, since restore writes these four values back.
  XGetScreenSaver(display_, &saved_timeout_, &saved_interval_, &saved_prefer_blanking_, &saved_allow_exposures_);
  XSetScreenSaver(display_, 0, saved_interval_, saved_prefer_blanking_, saved_allow_exposures_);
  dpms_was_enabled_ = false;
  if (has_dpms(display_)) {
    CARD16 level = 0;
    BOOL enabled = False;
    DPMSInfo(display_, &level, &enabled);
    dpms_was_enabled_ = enabled;
    if (enabled) DPMSDisable(display_);
  }
  XSync(display_, False);
  done(PowerAssertionResult::success(kMechanism, ++last_id_));
}

void X11ScreenSaverSuspension::release(uint32_t, PowerAssertionDone done) {
  // Without a hold there is nothing to undo, and the release still counts as a success.
  if (display_ != nullptr) restore();
  done(PowerAssertionResult::success(kMechanism));
}

void X11ScreenSaverSuspension::restore() {
  XSetScreenSaver(display_, saved_timeout_, saved_interval_, saved_prefer_blanking_, saved_allow_exposures_);
  if (dpms_was_enabled_) DPMSEnable(display_);
  XScreenSaverSuspend(display_, False);
  XSync(display_, False);
  XCloseDisplay(display_);
  display_ = nullptr;
}

}  // namespace plumo
