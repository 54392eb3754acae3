// Power assertions through the freedesktop screen saver service on the
// session bus (org.freedesktop.ScreenSaver, offered by GNOME, KDE, Xfce and
// others). Inhibit holds off idle blanking and dimming until UnInhibit with
// its cookie, or until our bus connection closes, so the process keeps the
// connection for its whole life. The assertion id is the cookie, whatever
// value the service hands out.
//
// Calls are asynchronous and answer on the main thread (the thread-default
// context of the caller, which is the main context). An error code is the
// GLib error's code: for errors the bus reports, the GDBusError value of the
// D-Bus error name (2 for a service that is not running, 9 for access
// denied); for a failure to reach the bus, the GIOError code; -1 where GLib
// has no specific code (org.freedesktop.DBus.Error.Failed, no bus at all).
#pragma once

#include <gio/gio.h>

#include "host/power/power_assertions.h"

namespace plumo {

class ScreenSaverInhibitor : public PowerAssertions {
 public:
  static constexpr const char* kMechanism = "org.freedesktop.ScreenSaver";

  ScreenSaverInhibitor();
  // Calls still waiting for an answer are dropped: their `done` never runs.
  ~ScreenSaverInhibitor() override;
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  void create(const std::string& name, PowerAssertionDone done) override;
  void release(uint32_t id, PowerAssertionDone done) override;

 private:
  struct Call;

  // Sends the call once the session bus is at hand, connecting first if needed.
  void start(Call* call);
  static void on_bus(GObject* source, GAsyncResult* result, gpointer data);
  static void on_reply(GObject* source, GAsyncResult* result, gpointer data);

  GCancellable* cancellable_;
  GDBusConnection* bus_ = nullptr;  // the session bus, taken at the first call
};

}  // namespace plumo
