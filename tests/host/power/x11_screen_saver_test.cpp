// The last-resort power assertion on a bare X server (run under tests/run-under-xvfb):
// while held, `xset q` shows the screen saver's timeout off; after release,
// as it was before, also when a holder was killed mid-hold. Xvfb has no DPMS
// extension, so DPMS is left alone here.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "host/platform/linux/x11_screen_saver_suspension.h"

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

// The holder program, started and waited for until it reports its hold;
// killed with SIGKILL (as a crash ends a kiosk) by kill_now or at the end.
class HolderProcess {
 public:
  HolderProcess() {
    int output[2];
    if (pipe(output) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(output[1], STDOUT_FILENO);
      close(output[0]);
      close(output[1]);
      execl(X11_SCREEN_SAVER_HOLDER, X11_SCREEN_SAVER_HOLDER, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(output[1]);
    std::FILE* lines = fdopen(output[0], "r");
    char buffer[64] = {};
    if (std::fgets(buffer, sizeof buffer, lines) != nullptr) first_line_ = buffer;
    std::fclose(lines);
  }
  ~HolderProcess() { kill_now(); }

  const std::string& first_line() const { return first_line_; }

  void kill_now() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string first_line_;
};

// One hold and release: the timeout is off while held, then as given.
void hold_and_release(X11ScreenSaverSuspension& suspension, int timeout_after_release) {
  PowerAssertionResult created;
  suspension.create("Plumo is actively casting", [&created](PowerAssertionResult result) { created = result; });
  ASSERT_TRUE(created.ok);
  EXPECT_EQ(screen_saver_timeout(), 0);
  suspension.release(created.id, [](PowerAssertionResult) {});
  EXPECT_EQ(screen_saver_timeout(), timeout_after_release);
}

TEST(X11ScreenSaverSuspension, AHolderKilledMidHoldLeavesTheNextStartTheSettingsFromBefore) {
  Display* keep_settings = XOpenDisplay(nullptr);
  ASSERT_NE(keep_settings, nullptr);
  xset("s 300 600");

  HolderProcess holder;
  ASSERT_EQ(holder.first_line(), "held\n");
  EXPECT_EQ(screen_saver_timeout(), 0);
  holder.kill_now();
  // The server undoes the dead client's suspension, not the zeroed timeout.
  EXPECT_EQ(screen_saver_timeout(), 0);

  X11ScreenSaverSuspension next_start;
  EXPECT_EQ(screen_saver_timeout(), 300) << "the next start puts back what the dead holder changed";
  hold_and_release(next_start, 300);
  XCloseDisplay(keep_settings);
}

TEST(X11ScreenSaverSuspension, ASecondHolderKeepsTheFirstHoldersBaseline) {
  Display* keep_settings = XOpenDisplay(nullptr);
  ASSERT_NE(keep_settings, nullptr);
  xset("s 240 600");

  HolderProcess holder;
  ASSERT_EQ(holder.first_line(), "held\n");
  X11ScreenSaverSuspension other;
  EXPECT_EQ(screen_saver_timeout(), 0) << "a live holder's settings are not put back by another start";
  SCOPED_TRACE("released to the settings from before the first hold, not to 0");
  hold_and_release(other, 240);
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
