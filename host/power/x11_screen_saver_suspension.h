// Power assertions on a bare X server, where no desktop service exists (a
// kiosk without a window manager). While held, the X screen saver is
// suspended for our client (XScreenSaverSuspend, undone by the server if the
// process dies), its idle timeout is set to 0 (off, as `xset q` shows it),
// and DPMS is disabled if the server has it and it was on. Release puts back
// the timeout and DPMS as they were and ends the suspension. The connection
// to the X server is opened for each hold and closed on release.
//
// Calls answer at once: the X server answers within a round trip.
#pragma once

#include "host/power/power_assertions.h"

struct _XDisplay;

namespace plumo {

class X11ScreenSaverSuspension : public PowerAssertions {
 public:
  static constexpr const char* kMechanism = "X screen saver suspension";

  X11ScreenSaverSuspension() = default;
  ~X11ScreenSaverSuspension() override;
  X11ScreenSaverSuspension(const X11ScreenSaverSuspension&) = delete;
  X11ScreenSaverSuspension& operator=(const X11ScreenSaverSuspension&) = delete;

  void create(const std::string& name, PowerAssertionDone done) override;
  void release(uint32_t id, PowerAssertionDone done) override;

 private:
  void restore();

  _XDisplay* display_ = nullptr;  // open while held
  int saved_timeout_ = 0;
  int saved_interval_ = 0;
  int saved_prefer_blanking_ = 0;
  int saved_allow_exposures_ = 0;
  bool dpms_was_enabled_ = false;
  uint32_t last_id_ = 0;
};

}  // namespace plumo
