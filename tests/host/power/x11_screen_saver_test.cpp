// The last-resort power assertion on a bare X server (run under xvfb-run):
// while held, `xset q` shows the screen saver's timeout off; after release,
// as it was before. Xvfb has no DPMS extension, so DPMS is left alone here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "host/power/x11_screen_saver_suspension.h"

// Xlib last: its macros (None, Bool) clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace plumo {
namespace {

std::string xset(const char* arguments) {
  std::string output;
  std::FILE* pipe = popen((std::string("xset ") + arguments + " 2>&1").c_str(), "r");
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  EXPECT_EQ(pclose(pipe), 0) << output;
  return output;
}

// The "timeout" value of the Screen Saver section of `xset q`.
int screen_saver_timeout() {
  const std::string report = xset("q");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(report, match, std::regex(R"(timeout:\s+(\d+))"))) << report;
  return match.empty() ? -1 : std::stoi(match[1]);
}

TEST(X11ScreenSaverSuspension, TheScreenSaverIsOffWhileHeldAndAsBeforeAfterRelease) {
  // The X server resets its settings when its last client leaves; this
  // connection keeps it from doing so between the xset calls.
  Display* keep_settings = XOpenDisplay(nullptr);
  ASSERT_NE(keep_settings, nullptr);
  xset("s 300 600");
  ASSERT_EQ(screen_saver_timeout(), 300);
  X11ScreenSaverSuspension suspension;
  for (int hold = 0; hold < 2; ++hold) {
    SCOPED_TRACE("hold " + std::to_string(hold + 1));
    PowerAssertionResult created;
    suspension.create("Plumo is actively casting", [&created](PowerAssertionResult result) { created = result; });
    ASSERT_TRUE(created.ok) << created.call << " " << created.code;
    EXPECT_EQ(created.mechanism, "X screen saver suspension");
    EXPECT_EQ(screen_saver_timeout(), 0);

    PowerAssertionResult released;
    suspension.release(created.id, [&released](PowerAssertionResult result) { released = result; });
    EXPECT_TRUE(released.ok);
    EXPECT_EQ(screen_saver_timeout(), 300);
  }
  XCloseDisplay(keep_settings);
}

TEST(X11ScreenSaverSuspension, WithoutAnXServerItRefusesWithANonZeroCode) {
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  setenv("DISPLAY", ":9999", 1);
  X11ScreenSaverSuspension suspension;
  PowerAssertionResult created{true, 0, {}, {}, 0};
  suspension.create("Plumo is actively casting", [&created](PowerAssertionResult result) { created = result; });
  setenv("DISPLAY", display.c_str(), 1);
  EXPECT_FALSE(created.ok);
  EXPECT_EQ(created.call, "XOpenDisplay");
  EXPECT_NE(created.code, 0);
}

}  // namespace
}  // namespace plumo
