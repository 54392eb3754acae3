// The display-sleep guard over the real session bus, against a python-dbusmock
// stand-in of the freedesktop screen saver service. Runs inside its own
// session bus (dbus-run-session); each test starts and stops the mock. The
// WithoutASessionBus cases run in a process that has no bus at all.
#include "host/platform/linux/screensaver_inhibitor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "host/power/display_sleep_guard.h"

namespace plumo {
namespace {

// Drives the guard's asynchronous calls to an answer on the test's own thread, then compares three
// views of the result: the error returned, the inhibitors the mock lists, and the log lines. The
// mock is a separate process, so the helpers wait for its bus name to appear and to go. Tests
// change its behaviour by replacing one D-Bus method before calling the guard. The name below
// serves as both bus name and interface name.
constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kObjectPath = "/org/freedesktop/ScreenSaver";

// One connection is opened at the first call and kept for the life of the process. It belongs to
// the helpers here; the tests of the guard do not pass it on.
GDBusConnection* session_bus() {
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

// Asks the bus daemon who owns the name instead of calling the service, so the question gets an
// answer while the service is absent and does not start it.
bool service_running() {
  GVariant* reply = g_dbus_connection_call_sync(session_bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kService),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  // GLib writes a gboolean here, which has the size of an int; a C++ bool would be too small for
  // it.
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// Polls up to 200 times with 50 ms between, so about 10 seconds, and returns as soon as the state
// is the wanted one. False means the time ran out.
bool wait_for_service(bool running) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (service_running() == running) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Owns the mock process for one test. The constructor returns after the bus name is taken and the
// destructor after it is free, so two tests in a row do not meet each other's mock. Being a local
// of the test body, it is gone before the fixture's guard is destroyed.
class MockScreenSaver {
 public:
  MockScreenSaver() {
    const char* argv[] = {"/usr/bin/python3",        "-m",   "dbusmock", "--session", "--template",
                          SCREENSAVER_MOCK_TEMPLATE, nullptr};
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the child for the destructor's waitpid; without it GLib
    // would reap the process itself and the wait would find no child.
    EXPECT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                              &pid_, &error))
        << (error ? error->message : "");
    EXPECT_TRUE(wait_for_service(true)) << "the mock did not take its bus name";
  }
  ~MockScreenSaver() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // The process has ended by now, but the bus may not yet have noticed the closed connection, so
    // the name is waited for separately.
    EXPECT_TRUE(wait_for_service(false));
  }

  // Maps each cookie still held to the text the mock keeps for it, fetched anew at every call.
  std::map<uint32_t, std::string> active_inhibitors() const {
    GVariant* reply =
        g_dbus_connection_call_sync(session_bus(), kService, kObjectPath, kService, "ActiveInhibitors", nullptr,
                                    G_VARIANT_TYPE("(a{us})"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    std::map<uint32_t, std::string> inhibitors;
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(a{us})", &iter);
    uint32_t cookie = 0;
    // The &s format lends a pointer into the reply rather than a copy, so the text has to be in
    // the map before the reply is released.
    const char* who = nullptr;
    while (g_variant_iter_next(iter, "{u&s}", &cookie, &who)) inhibitors[cookie] = who;
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return inhibitors;
  }

  // Replaces a method of the service with `code` from now on.
  void replace(const char* method, const char* in_signature, const char* out_signature, const std::string& code) const {
    // The mock runs the given text as the Python body of the method: args holds the call's
    // arguments and ret becomes the answer. The body replaces the template's own, bookkeeping
    // included.
    GVariant* reply = g_dbus_connection_call_sync(
        session_bus(), kService, kObjectPath, "org.freedesktop.DBus.Mock", "AddMethod",
        g_variant_new("(sssss)", kService, method, in_signature, out_signature, code.c_str()), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
  }
  // Makes the service answer the method with that D-Bus error from now on.
  void refuse(const char* method, const char* in_signature, const char* out_signature,
              const std::string& error_name) const {
    replace(method, in_signature, out_signature,
            "raise dbus.exceptions.DBusException('refused', name='" + error_name + "')");
  }

 private:
  GPid pid_ = 0;
};

// The guard's answer, once the main context has run until it came.
using GuardCall = void (DisplaySleepGuard::*)(DisplaySleepGuard::Answer);
// The guard answers through a callback that needs the default main context to run, so this
// function turns that context until the callback has set the flag. Calls made this way do not
// overlap.
std::optional<std::string> answer_of(DisplaySleepGuard& guard, GuardCall call) {
  // Kept apart from the error because nullopt is itself an answer, the one for success.
  bool answered = false;
  std::optional<std::string> error;
  (guard.*call)([&](std::optional<std::string> answer) {
    answered = true;
    error = std::move(answer);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!answered && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  EXPECT_TRUE(answered) << "no answer";
  return error;
}

struct ScreenSaverGuardTest : ::testing::Test {
  std::optional<std::string> prevent() { return answer_of(guard, &DisplaySleepGuard::prevent); }
  std::optional<std::string> allow() { return answer_of(guard, &DisplaySleepGuard::allow); }

  // Declared before the guard, so it is destroyed after it; the guard's log callback writes into
  // this vector.
  std::vector<std::string> lines;
  DisplaySleepGuard guard{std::make_unique<ScreenSaverInhibitor>(),
                          [this](const std::string& line) { lines.push_back(line); }};
};

using WithoutASessionBus = ScreenSaverGuardTest;

const std::string kHeld = "[power] Display sleep held through org.freedesktop.ScreenSaver";

TEST_F(ScreenSaverGuardTest, PreventInhibitsTheScreenSaverAndAllowEndsIt) {
  MockScreenSaver service;
  EXPECT_EQ(prevent(), std::nullopt);
  // A second prevent while one is held succeeds without a new request: the mock still lists one
  // inhibitor and no further lines are logged.
  EXPECT_EQ(prevent(), std::nullopt);
  EXPECT_EQ(service.active_inhibitors(),
            (std::map<uint32_t, std::string>{{1000, "Plumo TV: Plumo is actively casting"}}));
  EXPECT_EQ(allow(), std::nullopt);
  EXPECT_TRUE(service.active_inhibitors().empty());
  // The mock counts its cookies up from 1000, so 1001 shows that a new inhibit was sent after the
  // release and the old cookie was not reused.
  EXPECT_EQ(prevent(), std::nullopt);
  EXPECT_EQ(lines, (std::vector<std::string>{kHeld, "[power] Display sleep prevented (assertion 1000)",
                                             "[power] Display sleep allowed (released assertion 1000)", kHeld,
                                             "[power] Display sleep prevented (assertion 1001)"}));
}

TEST_F(ScreenSaverGuardTest, ARefusedInhibitIsAnErrorWithANonZeroCode) {
  // org.freedesktop.DBus.Error.Failed is GLib's code 0, which once read as success.
  const struct {
    const char* error_name;
    int32_t code;
  } cases[] = {
      {"org.freedesktop.DBus.Error.AccessDenied", G_DBUS_ERROR_ACCESS_DENIED},
      {"org.freedesktop.DBus.Error.Failed", -1},
  };
  MockScreenSaver service;
  // Each refusal replaces the one before, so one mock serves both rows. The second prevent reaches
  // the service again because the first left nothing held.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error_name);
    service.refuse("Inhibit", "ss", "u", c.error_name);
    EXPECT_EQ(prevent(), "org.freedesktop.ScreenSaver.Inhibit failed: " + std::to_string(c.code));
    EXPECT_TRUE(service.active_inhibitors().empty());
  }
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(allow(), std::nullopt) << "nothing is held, so nothing is released";
}

// Zero is a valid cookie, so whether something is held cannot be read from the cookie's value. A
// guard that took 0 for nothing held would skip the release and leave the inhibitor behind.
TEST_F(ScreenSaverGuardTest, ACookieOfZeroIsHeldAndGivenBack) {
  MockScreenSaver service;
  // The new body has to enter the inhibitor itself, as the template's code no longer runs.
  // UnInhibit is still the template's and removes the entry.
  service.replace("Inhibit", "ss", "u", "ret = 0\nself.inhibitors[0] = args[0]");
  EXPECT_EQ(prevent(), std::nullopt);
  EXPECT_EQ(service.active_inhibitors().size(), 1u);
  EXPECT_EQ(allow(), std::nullopt);
  EXPECT_TRUE(service.active_inhibitors().empty()) << "UnInhibit(0) was sent";
  EXPECT_EQ(lines, (std::vector<std::string>{kHeld, "[power] Display sleep prevented (assertion 0)",
                                             "[power] Display sleep allowed (released assertion 0)"}));
}

TEST_F(ScreenSaverGuardTest, ARefusedUnInhibitKeepsTheAssertionForTheNextTry) {
  MockScreenSaver service;
  // Fatal on failure, because with nothing held allow would succeed and the refusal below would
  // not be reached.
  ASSERT_EQ(prevent(), std::nullopt);
  service.refuse("UnInhibit", "u", "", "org.freedesktop.DBus.Error.AccessDenied");
  EXPECT_EQ(allow(), "org.freedesktop.ScreenSaver.UnInhibit failed: " + std::to_string(G_DBUS_ERROR_ACCESS_DENIED));
  // The replaced UnInhibit raises before it touches the list, so the inhibitor is still active
  // after the failed release.
  EXPECT_EQ(service.active_inhibitors().size(), 1u);
}

TEST_F(ScreenSaverGuardTest, WithoutTheServiceTheCallFailsWithServiceUnknown) {
  // A service already on this bus would answer the call and the test would not see the error it is
  // about.
  ASSERT_FALSE(service_running());
  EXPECT_EQ(prevent(), "org.freedesktop.ScreenSaver.Inhibit failed: " + std::to_string(G_DBUS_ERROR_SERVICE_UNKNOWN));
}

// The alias uses the same fixture under a second suite name, which lets a test filter run this
// case in a process of its own.
TEST_F(WithoutASessionBus, PreventFailsAndHoldsNothing) {
  ASSERT_EQ(g_getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
  const std::optional<std::string> error = prevent();
  ASSERT_TRUE(error.has_value());
  EXPECT_TRUE(error->starts_with("org.freedesktop.ScreenSaver.Inhibit failed: ")) << *error;
  // The code may differ with the way the connection fails, so it is left open except for 0, which
  // would read as success.
  EXPECT_NE(*error, "org.freedesktop.ScreenSaver.Inhibit failed: 0");
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace plumo
