// Power assertions on a bare X server, where no desktop service exists (a
// kiosk without a window manager). While held, the X screen saver is
// suspended for our client (XScreenSaverSuspend), its idle timeout is set to
// 0 (off, as `xset q` shows it), and DPMS is disabled if the server has it and
// it was on. Release puts back the timeout and DPMS as they were and ends the
// suspension. The connection to the X server is opened for each hold and
// closed on release.
//
// When the process dies mid-hold the server ends only the suspension: the
// zeroed timeout and the disabled DPMS are server-wide settings and stay. So
// the settings from before a hold are kept on the server (see
// x11_screen_saver_baseline.h), and construction puts back what a dead holder
// left, so that the display can blank again and the next instance does not
// take the zeroed values for its baseline.
//
// Calls answer at once: the X server answers within a round trip.
#pragma once

#include "host/platform/linux/x11_screen_saver_baseline.h"
#include "host/power/power_assertions.h"

struct _XDisplay;

namespace plumo {

class X11ScreenSaverSuspension : public PowerAssertions {
 public:
  static constexpr const char* kMechanism = "X screen saver suspension";

  // Puts back the settings a holder that died left behind (main thread).
  X11ScreenSaverSuspension();
  ~X11ScreenSaverSuspension() override;
  X11ScreenSaverSuspension(const X11ScreenSaverSuspension&) = delete;
  X11ScreenSaverSuspension& operator=(const X11ScreenSaverSuspension&) = delete;

  void create(const std::string& name, PowerAssertionDone done) override;
  void release(uint32_t id, PowerAssertionDone done) override;

 private:
  void restore();

  _XDisplay* display_ = nullptr;  // open while held
  X11ScreenSaverSettings saved_;  // as before the first hold of this server's life
  uint32_t last_id_ = 0;
};

}  // namespace plumo
