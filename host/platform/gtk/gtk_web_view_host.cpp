// The Linux web view host: a GtkApplication whose one window holds the video
// stage and a WebKitGTK web view. The window is made when the application
// activates, and the page loads once it has been painted; scripts run in the
// page only on the main thread.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "common/gerror_text.h"
#include "common/gobject_ptr.h"
#include "host/page/page_origin.h"
#include "host/platform/gtk/first_frame_load.h"
#include "host/platform/gtk/main_window.h"
#include "host/platform/gtk/page_confinement.h"
#include "host/platform/gtk/page_web_view.h"
#include "host/platform/web_view_host.h"

namespace plumo {

namespace {

class GtkWebViewHost final : public WebViewHost {
 public:
  explicit GtkWebViewHost(WebViewHostConfig config) : config_(std::move(config)) {}

  std::string run() override {
    if (!gtk_init_check()) return "cannot open the display";
    // One instance per application id: a second start asks the running one to
    // show its window and leaves before it touches the shared data directory.
    // Without a session bus every start runs on its own.
    GObjectPtr<GtkApplication> application(
        gtk_application_new(config_.application_id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
    g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), this);
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(application.get()), nullptr, &error)) return take_error_text(error);
    if (g_application_get_is_remote(G_APPLICATION(application.get()))) {
      g_printerr("plumo-tv: already running; showing its window\n");
      g_application_activate(G_APPLICATION(application.get()));
      return {};
    }
    session_.reset(webkit_network_session_new(config_.data_dir.c_str(), config_.cache_dir.c_str()));
    if (auto trust_error = trust_certificates(session_.get(), config_.trusted_certificates); !trust_error.empty()) {
      return trust_error;
    }
    refuse_downloads(session_.get());
    register_page_scheme(config_);
    if (!config_.window.kiosk) install_window_shortcuts(application.get());
    const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
    web_view_ = nullptr;
    if (status != 0) return "the event loop ended with status " + std::to_string(status);
    return {};
  }

  void evaluate_script(std::string script) override {
    struct Job {
      GtkWebViewHost* host;
      std::string script;
    };
    // Runs the job at once when the caller already owns the main context, otherwise queues it
    // there. A script from the main thread can therefore overtake ones queued by other threads,
    // while each thread's own order holds. The last argument frees the job after it has run.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          const auto* job = static_cast<Job*>(data);
          WebKitWebView* web_view = job->host->web_view_;
          // Checked when the job runs, not when it was queued, since the page may have navigated
          // or gone in between. The null test must come first: shows_trusted_page uses web_view_
          // unchecked.
          if (web_view != nullptr && job->host->shows_trusted_page()) {
            webkit_web_view_evaluate_javascript(web_view, job->script.c_str(), static_cast<gssize>(job->script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
          }
          return G_SOURCE_REMOVE;
        },
        new Job{this, std::move(script)}, [](gpointer data) { delete static_cast<Job*>(data); });
  }

  std::string open_externally(const std::string& address) override {
    GError* error = nullptr;
    GObjectPtr<GdkAppLaunchContext> context(gdk_display_get_app_launch_context(gdk_display_get_default()));
    if (g_app_info_launch_default_for_uri(address.c_str(), G_APP_LAUNCH_CONTEXT(context.get()), &error)) return {};
    return take_error_text(error);
  }

 private:
  // Main thread, when the application starts (or is activated again).
  static void on_activate(GtkApplication* application, gpointer data) {
    auto* host = static_cast<GtkWebViewHost*>(data);
    // A repeated activation raises the existing window; building another would overwrite
    // web_view_.
    if (GtkWindow* window = gtk_application_get_active_window(application)) {
      gtk_window_present(window);
      return;
    }
    GtkWidget* page = create_page_web_view(host->config_, host->session_.get());
    host->web_view_ = WEBKIT_WEB_VIEW(page);
    // web_view_ owns no reference, so this handler must clear it before it can dangle.
    g_signal_connect(page, "destroy", G_CALLBACK(on_page_destroyed), host);
    GtkWindow* window = create_main_window(application, host->config_.window, page);
    load_after_first_frame(window, host->web_view_, host->config_.start_url);
  }

  // Main thread.
  bool shows_trusted_page() const {
    // The URI is null until a load has begun. An empty trusted origin matches no page, so no
    // script runs then.
    const char* uri = webkit_web_view_get_uri(web_view_);
    return uri != nullptr && !config_.trusted_origin.empty() && origin_of(uri) == config_.trusted_origin;
  }

  static void on_page_destroyed(GtkWidget*, gpointer data) { static_cast<GtkWebViewHost*>(data)->web_view_ = nullptr; }

  const WebViewHostConfig config_;
  GObjectPtr<WebKitNetworkSession> session_;
  WebKitWebView* web_view_ = nullptr;  // main thread only; owned by the window
};

}  // namespace

std::unique_ptr<WebViewHost> create_web_view_host(WebViewHostConfig config) {
  return std::make_unique<GtkWebViewHost>(std::move(config));
}

}  // namespace plumo
