/*
 * Turns each create or release into one D-Bus call whose state travels in a heap-allocated Call.
 * When the session bus is not yet known, start fetches it and on_bus feeds the same Call back into
 * start. The Call is deleted in on_reply, or in on_bus when no bus is to be had, after finish has
 * turned the outcome into a PowerAssertionResult. One shared cancellable tells late callbacks that
 * the inhibitor is gone.
 */
#include "host/platform/linux/screensaver_inhibitor.h"

#include <string>
#include <utility>

namespace plumo {

namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kObjectPath = "/org/freedesktop/ScreenSaver";
constexpr const char* kInterface = "org.freedesktop.ScreenSaver";
constexpr const char* kApplicationName = "Plumo TV";
constexpr int kCallTimeoutMs = 3000;

}  // namespace

// One method call on its way; owns its parameters until they are sent.
struct ScreenSaverInhibitor::Call {
  ScreenSaverInhibitor* inhibitor;
  GCancellable* cancellable;  // a reference of its own, so it outlives the inhibitor
  const char* method;
  GVariant* parameters;  // floating until sent
  const GVariantType* reply_type;
  // Receives the reply (null on failure) and the error; never runs once cancelled.
  std::function<void(GVariant* reply, const GError* error)> finish;

  ~Call() {
    // Still set only if the call never went out. Sinking turns the floating reference into a full
    // one, which the unref then frees.
    if (parameters != nullptr) g_variant_unref(g_variant_ref_sink(parameters));
    g_object_unref(cancellable);
  }
  std::string call_name() const { return std::string(kInterface) + "." + method; }
};

ScreenSaverInhibitor::ScreenSaverInhibitor() : cancellable_(g_cancellable_new()) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
  // Cancelling comes first: callbacks still pending run later from the main loop, and each checks
  // this flag before using the inhibitor or finish.
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (bus_ != nullptr) g_object_unref(bus_);
}

void ScreenSaverInhibitor::start(Call* call) {
  if (bus_ == nullptr) {
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_, on_bus, call);
    return;
  }
  // Sending consumes the floating reference, so the field is emptied first; otherwise ~Call would
  // release the parameters a second time.
  GVariant* parameters = std::exchange(call->parameters, nullptr);
  g_dbus_connection_call(bus_, kService, kObjectPath, kInterface, call->method, parameters, call->reply_type,
                         G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable_, on_reply, call);
}

void ScreenSaverInhibitor::on_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<Call*>(data);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_finish(result, &error);
  // Checked ahead of call->inhibitor, which dangles once cancelled. The bus may have arrived all
  // the same, so its reference is dropped here.
  if (g_cancellable_is_cancelled(call->cancellable)) {
    if (bus != nullptr) g_object_unref(bus);
    g_clear_error(&error);
    delete call;
    return;
  }
  if (bus == nullptr) {
    call->finish(nullptr, error);
    g_error_free(error);
    delete call;
    return;
  }
  ScreenSaverInhibitor* inhibitor = call->inhibitor;
  // Two calls made before the bus is at hand each fetch it; the first stores its reference and the
  // second gives its own back.
  if (inhibitor->bus_ == nullptr) {
    inhibitor->bus_ = bus;
  } else {
    g_object_unref(bus);
  }
  inhibitor->start(call);
}

void ScreenSaverInhibitor::on_reply(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<Call*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (!g_cancellable_is_cancelled(call->cancellable)) call->finish(reply, error);
  if (reply != nullptr) g_variant_unref(reply);
  g_clear_error(&error);
  delete call;
}

void ScreenSaverInhibitor::create(const std::string& name, PowerAssertionDone done) {
  auto* call = new Call{this,
                        G_CANCELLABLE(g_object_ref(cancellable_)),
                        "Inhibit",
                        g_variant_new("(ss)", kApplicationName, name.c_str()),
                        G_VARIANT_TYPE("(u)"),
                        nullptr};
  // A reply of (7) becomes success with id 7, the cookie that release later passes to UnInhibit.
  call->finish = [done = std::move(done), call_name = call->call_name()](GVariant* reply, const GError* error) {
    if (reply == nullptr) return done(PowerAssertionResult::failure(call_name, error->code));
    uint32_t cookie = 0;
    g_variant_get(reply, "(u)", &cookie);
    done(PowerAssertionResult::success(kMechanism, cookie));
  };
  start(call);
}

void ScreenSaverInhibitor::release(uint32_t id, PowerAssertionDone done) {
  auto* call = new Call{
      this,   G_CANCELLABLE(g_object_ref(cancellable_)), "UnInhibit", g_variant_new("(u)", id), G_VARIANT_TYPE_UNIT,
      nullptr};
  call->finish = [done = std::move(done), call_name = call->call_name()](GVariant* reply, const GError* error) {
    if (reply == nullptr) return done(PowerAssertionResult::failure(call_name, error->code));
    done(PowerAssertionResult::success(kMechanism));
  };
  start(call);
}

}  // namespace plumo
