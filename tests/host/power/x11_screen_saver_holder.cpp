// Holds the X screen saver suspension and then waits to be killed: the test
// of a holder that dies mid-hold, as a kiosk does, kills it with SIGKILL.
#include <unistd.h>

#include <cstdio>

#include "host/platform/linux/x11_screen_saver_suspension.h"

int main() {
  plumo::X11ScreenSaverSuspension suspension;
  bool held = false;
  suspension.create("Plumo is actively casting", [&held](plumo::PowerAssertionResult result) { held = result.ok; });
  std::puts(held ? "held" : "refused");
  std::fflush(stdout);
  if (!held) return 1;
  for (;;) pause();
}
