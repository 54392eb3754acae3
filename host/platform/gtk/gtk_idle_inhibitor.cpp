// Power assertions through GTK's own inhibit (gtk_application_inhibit with
// the idle flag), which asks the desktop portal on Wayland or the session
// manager where one runs. GTK's call is synchronous, but it only talks to a
// service it has found present at start-up, so it answers quickly or not at
// all; with neither present it refuses at once. The application is looked up
// when called: GTK's application object exists only while the host runs.
#include "host/platform/gtk/gtk_idle_inhibitor.h"

#include <gtk/gtk.h>

namespace plumo {

namespace {

constexpr const char* kInhibitCall = "gtk_application_inhibit";

class GtkIdleInhibitor final : public PowerAssertions {
 public:
  void create(const std::string& name, PowerAssertionDone done) override {
    GtkApplication* application = running_application();
    const guint cookie = application == nullptr
                             ? 0
                             : gtk_application_inhibit(application, gtk_application_get_active_window(application),
                                                       GTK_APPLICATION_INHIBIT_IDLE, name.c_str());
    if (cookie == 0)
      return done(PowerAssertionResult::failure(kInhibitCall, PowerAssertionResult::kUnspecifiedFailure));
    done(PowerAssertionResult::success(kToolkitIdleInhibitMechanism, cookie));
  }

  void release(uint32_t id, PowerAssertionDone done) override {
    if (GtkApplication* application = running_application()) gtk_application_uninhibit(application, id);
    done(PowerAssertionResult::success(kToolkitIdleInhibitMechanism));
  }

 private:
  static GtkApplication* running_application() {
    GApplication* application = g_application_get_default();
    return GTK_IS_APPLICATION(application) ? GTK_APPLICATION(application) : nullptr;
  }
};

}  // namespace

std::unique_ptr<PowerAssertions> create_toolkit_idle_inhibitor() { return std::make_unique<GtkIdleInhibitor>(); }

}  // namespace plumo
