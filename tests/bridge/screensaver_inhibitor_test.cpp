// The display-sleep guard over the real session bus, against a python-dbusmock
// stand-in of the freedesktop screen saver service. Runs inside its own
// session bus (dbus-run-session); each test starts and stops the mock.
#include "screensaver_inhibitor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <thread>

#include "display_sleep_guard.h"

namespace plumo {
namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kObjectPath = "/org/freedesktop/ScreenSaver";

// Connected on first use and kept for the whole process, so the helpers and the mock's queries
// share one connection.
GDBusConnection* session_bus() {
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  return bus;
}

// Asks the bus daemon who owns the name instead of calling the service, so the question gets an
// answer whether or not the mock is running.
bool service_running() {
  GVariant* reply = g_dbus_connection_call_sync(session_bus(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kService),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// Waits for the name to appear or to vanish, as `running` says: 200 tries 50 ms apart, about 10 s,
// then gives up with false.
bool wait_for_service(bool running) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (service_running() == running) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// Owns the mock's process: the name is taken when the constructor returns and free again when the
// destructor does, so tests in a row don't see each other's service.
class MockScreenSaver {
 public:
  MockScreenSaver() {
    const char* argv[] = {"/usr/bin/python3",        "-m",   "dbusmock", "--session", "--template",
                          SCREENSAVER_MOCK_TEMPLATE, nullptr};
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would not leave the child for the destructor's
    // waitpid. The checks here are EXPECTs because an ASSERT cannot be used in a constructor.
    EXPECT_TRUE(g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                              &pid_, &error))
        << (error ? error->message : "");
    // Spawning returns long before Python has claimed the name; a call made in between would fail
    // as if there were no service.
    EXPECT_TRUE(wait_for_service(true)) << "the mock did not take its bus name";
  }
  ~MockScreenSaver() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // The bus may notice the closed connection a little after the process is gone, and the next
    // test must not find the old owner.
    EXPECT_TRUE(wait_for_service(false));
  }

  std::map<uint32_t, std::string> active_inhibitors() const {
    GVariant* reply =
        g_dbus_connection_call_sync(session_bus(), kService, kObjectPath, kService, "ActiveInhibitors", nullptr,
                                    G_VARIANT_TYPE("(a{us})"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    std::map<uint32_t, std::string> inhibitors;
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(a{us})", &iter);
    uint32_t cookie = 0;
    // `&s` lends a pointer into the reply, so the text is copied into the map before the reply is
    // released.
    const char* who = nullptr;
    while (g_variant_iter_next(iter, "{u&s}", &cookie, &who)) inhibitors[cookie] = who;
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return inhibitors;
  }

  // Makes the service answer method calls with a D-Bus error from now on.
  void refuse(const char* method, const char* in_signature, const char* out_signature) const {
    // Python source that the mock runs as the method's body. GLib maps this D-Bus error name to
    // G_DBUS_ERROR_ACCESS_DENIED, the code the tests expect in the error text.
    std::string code = "raise dbus.exceptions.DBusException('refused', name='org.freedesktop.DBus.Error.AccessDenied')";
    GVariant* reply = g_dbus_connection_call_sync(
        session_bus(), kService, kObjectPath, "org.freedesktop.DBus.Mock", "AddMethod",
        g_variant_new("(sssss)", kService, method, in_signature, out_signature, code.c_str()), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
  }

 private:
  GPid pid_ = 0;
};

struct ScreenSaverGuardTest : ::testing::Test {
  // Declared before the guard, whose callback writes to it, so that it is destroyed after the
  // guard.
  std::vector<std::string> lines;
  DisplaySleepGuard guard{std::make_unique<ScreenSaverInhibitor>(),
                          [this](const std::string& line) { lines.push_back(line); }};
};

TEST_F(ScreenSaverGuardTest, PreventInhibitsTheScreenSaverAndAllowEndsIt) {
  MockScreenSaver service;
  EXPECT_EQ(guard.prevent(), std::nullopt);
  EXPECT_EQ(guard.prevent(), std::nullopt);
  // One entry after two prevents: the second did not reach the service. The mock's cookies start
  // at 1000, and the guard uses them as assertion ids.
  EXPECT_EQ(service.active_inhibitors(),
            (std::map<uint32_t, std::string>{{1000, "Plumo TV: Plumo is actively casting"}}));
  EXPECT_EQ(guard.allow(), std::nullopt);
  EXPECT_TRUE(service.active_inhibitors().empty());
  // Cookie 1001 in the last line proves that a new Inhibit call was made after the release.
  EXPECT_EQ(guard.prevent(), std::nullopt);
  EXPECT_EQ(lines, (std::vector<std::string>{"[power] Display sleep prevented (assertion 1000)",
                                             "[power] Display sleep allowed (released assertion 1000)",
                                             "[power] Display sleep prevented (assertion 1001)"}));
}

TEST_F(ScreenSaverGuardTest, ARefusedInhibitNamesTheCallAndTheErrorCode) {
  MockScreenSaver service;
  service.refuse("Inhibit", "ss", "u");
  EXPECT_EQ(guard.prevent(),
            "org.freedesktop.ScreenSaver.Inhibit failed: " + std::to_string(G_DBUS_ERROR_ACCESS_DENIED));
  EXPECT_TRUE(lines.empty());
}

TEST_F(ScreenSaverGuardTest, ARefusedUnInhibitKeepsTheAssertionForTheNextTry) {
  MockScreenSaver service;
  ASSERT_EQ(guard.prevent(), std::nullopt);
  // Refused only now, so that the prevent above still gets its cookie.
  service.refuse("UnInhibit", "u", "");
  EXPECT_EQ(guard.allow(),
            "org.freedesktop.ScreenSaver.UnInhibit failed: " + std::to_string(G_DBUS_ERROR_ACCESS_DENIED));
  // The replacement method raises without touching the mock's list, so the inhibitor is still
  // there.
  EXPECT_EQ(service.active_inhibitors().size(), 1u);
}

TEST_F(ScreenSaverGuardTest, WithoutTheServiceTheCallFailsWithServiceUnknown) {
  // Holds only because each mock's destructor waits for the name to be released; no mock is
  // started here.
  ASSERT_FALSE(service_running());
  EXPECT_EQ(guard.prevent(),
            "org.freedesktop.ScreenSaver.Inhibit failed: " + std::to_string(G_DBUS_ERROR_SERVICE_UNKNOWN));
}

}  // namespace
}  // namespace plumo
