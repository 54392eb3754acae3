// The display-sleep guard's mechanisms on a Linux desktop, best first: the
// desktop's screen saver service, the toolkit's own inhibit, and on a bare X
// server the X screen saver.
#include <vector>

#include "host/platform/display_power_assertions.h"
#include "host/platform/gtk/gtk_idle_inhibitor.h"
#include "host/platform/linux/screensaver_inhibitor.h"
#include "host/platform/linux/x11_screen_saver_suspension.h"
#include "host/power/fallback_power_assertions.h"

namespace plumo {

std::unique_ptr<PowerAssertions> create_display_power_assertions(LineSink log) {
  std::vector<FallbackPowerAssertions::Mechanism> mechanisms;
  mechanisms.push_back({ScreenSaverInhibitor::kMechanism, std::make_unique<ScreenSaverInhibitor>()});
  mechanisms.push_back({kToolkitIdleInhibitMechanism, create_toolkit_idle_inhibitor()});
  mechanisms.push_back({X11ScreenSaverSuspension::kMechanism, std::make_unique<X11ScreenSaverSuspension>()});
  return std::make_unique<FallbackPowerAssertions>(std::move(mechanisms), std::move(log));
}

}  // namespace plumo
