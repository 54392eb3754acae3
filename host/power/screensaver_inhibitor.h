// Power assertions on Linux desktops: the freedesktop screen saver service on
// the session bus (org.freedesktop.ScreenSaver, offered by GNOME, KDE, Xfce
// and others). Inhibit holds off idle blanking and dimming until UnInhibit
// with its cookie, or until our bus connection closes, so the process keeps
// the connection for its whole life. The assertion id is the cookie.
//
// Calls block the calling (main) thread for at most a few seconds. An error
// code is the GLib error's code: for errors the bus reports, the GDBusError
// value of the D-Bus error name (2 for a service that is not running, 9 for
// access denied, 0 for a generic failure); for a failure to reach the bus,
// the GIOError code.
#pragma once

#include <gio/gio.h>

#include "power_assertions.h"

namespace plumo {

class ScreenSaverInhibitor : public PowerAssertions {
 public:
  ScreenSaverInhibitor() = default;
  ~ScreenSaverInhibitor() override;
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  std::string create_call_name() const override { return "org.freedesktop.ScreenSaver.Inhibit"; }
  std::string release_call_name() const override { return "org.freedesktop.ScreenSaver.UnInhibit"; }
  int32_t create(const std::string& name, uint32_t& id) override;
  int32_t release(uint32_t id) override;

 private:
  // Calls a method of the service; returns its reply or null with *code set.
  GVariant* call(const char* method, GVariant* parameters, const GVariantType* reply_type, int32_t* code);

  GDBusConnection* bus_ = nullptr;  // the session bus, taken at the first call
};

}  // namespace plumo
