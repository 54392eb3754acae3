/*
 * Holds off the desktop's screen saver by sending Inhibit and UnInhibit over the session bus and
 * waiting for each reply. Both create and release go through call, which connects on first use and
 * keeps that one connection for later calls until the destructor drops it. The cookie that create
 * hands out is what release must be given.
 */
#include "screensaver_inhibitor.h"

namespace plumo {

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kObjectPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kApplicationName = "Plumo TV";
constexpr int kCallTimeoutMs = 3000;

// Takes over the error and frees it, so the code is copied out first.
int32_t code_of(GError* error) {
  int32_t code = error->code;
  g_error_free(error);
  return code;
}

}  // namespace

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  if (bus_ != nullptr) g_object_unref(bus_);
}

GVariant* ScreenSaverInhibitor::call(const char* method, GVariant* parameters, const GVariantType* reply_type,
                                     int32_t* code) {
  GError* error = nullptr;
  // After a failed attempt bus_ stays null, so the next call tries to connect again.
  if (bus_ == nullptr) bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus_ == nullptr) {
    // g_variant_new returns a floating reference that the D-Bus call would have consumed. No call
    // is made on this path, so it is sunk and dropped here to free it.
    g_variant_unref(g_variant_ref_sink(parameters));
    *code = code_of(error);
    return nullptr;
  }
  GVariant* reply = g_dbus_connection_call_sync(bus_, kService, kObjectPath, kInterface, method, parameters, reply_type,
                                                G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  if (reply == nullptr) *code = code_of(error);
  return reply;
}

int32_t ScreenSaverInhibitor::create(const std::string& name, uint32_t& id) {
  int32_t code = 0;
  GVariant* reply =
      call("Inhibit", g_variant_new("(ss)", kApplicationName, name.c_str()), G_VARIANT_TYPE("(u)"), &code);
  if (reply == nullptr) return code;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  return 0;
}

int32_t ScreenSaverInhibitor::release(uint32_t id) {
  int32_t code = 0;
  GVariant* reply = call("UnInhibit", g_variant_new("(u)", id), G_VARIANT_TYPE_UNIT, &code);
  if (reply == nullptr) return code;
  g_variant_unref(reply);
  return 0;
}

}  // namespace plumo
