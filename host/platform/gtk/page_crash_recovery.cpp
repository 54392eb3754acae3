/*
 * Runs a small cycle for each web view: a crash schedules a reload, and a reload made while the
 * notice is up starts a timer that takes the notice down if no further crash comes first. The
 * CrashRecovery record carries the timers, the backoff and the notice between callbacks, and is
 * freed with the signal connection. A source id of 0 means that no such timer is pending, so each
 * callback clears its own id before it returns.
 */
#include "host/platform/gtk/page_crash_recovery.h"

#include "host/page/page_reload_backoff.h"

namespace plumo {

namespace {

constexpr const char* kNoticeMarkup =
    "<span foreground=\"white\" size=\"xx-large\">Plumo TV's screen stopped working.\nTrying again…</span>";

struct CrashRecovery {
  WebKitWebView* web_view;
  PageReloadBackoff backoff;
  guint reload_source = 0;
  guint steady_source = 0;
  GtkWidget* notice = nullptr;  // in the window's overlay while shown

  // Both timers hold a bare pointer to this record, so they must be gone before it is.
  ~CrashRecovery() {
    if (reload_source != 0) g_source_remove(reload_source);
    if (steady_source != 0) g_source_remove(steady_source);
  }
};

// The window's overlay, which holds the page above the video layers.
GtkOverlay* window_overlay(WebKitWebView* web_view) {
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(web_view));
  // The root is null while the view is in no window; the type check covers that case too.
  if (!GTK_IS_WINDOW(root)) return nullptr;
  GtkWidget* child = gtk_window_get_child(GTK_WINDOW(root));
  return GTK_IS_OVERLAY(child) ? GTK_OVERLAY(child) : nullptr;
}

void show_notice(CrashRecovery& recovery) {
  if (recovery.notice != nullptr) return;
  GtkOverlay* overlay = window_overlay(recovery.web_view);
  // The notice stays null here, so a later crash can try again to show it.
  if (overlay == nullptr) return;
  recovery.notice = gtk_label_new(nullptr);
  gtk_label_set_markup(GTK_LABEL(recovery.notice), kNoticeMarkup);
  gtk_label_set_justify(GTK_LABEL(recovery.notice), GTK_JUSTIFY_CENTER);
  // Pointer input passes through the label to the page beneath it.
  gtk_widget_set_can_target(recovery.notice, FALSE);
  // Below the middle, where the page's own splash draws its mark.
  gtk_widget_set_valign(recovery.notice, GTK_ALIGN_END);
  gtk_widget_set_margin_bottom(recovery.notice, 96);
  gtk_overlay_add_overlay(overlay, recovery.notice);
  g_printerr("plumo-tv: the page keeps crashing; showing a notice while trying again\n");
}

void hide_notice(CrashRecovery& recovery) {
  if (recovery.notice == nullptr) return;
  if (GtkOverlay* overlay = window_overlay(recovery.web_view)) gtk_overlay_remove_overlay(overlay, recovery.notice);
  recovery.notice = nullptr;
}

gboolean page_stayed_up(gpointer data) {
  auto& recovery = *static_cast<CrashRecovery*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so its id must not be left for the destructor to
  // remove again.
  recovery.steady_source = 0;
  hide_notice(recovery);
  return G_SOURCE_REMOVE;
}

gboolean reload(gpointer data) {
  auto& recovery = *static_cast<CrashRecovery*>(data);
  recovery.reload_source = 0;
  webkit_web_view_reload(recovery.web_view);
  // No steady timer can be pending here, since the crash that scheduled this reload cancelled it.
  // Without a notice there is nothing to take down and no timer is needed.
  if (recovery.notice != nullptr) {
    recovery.steady_source = g_timeout_add_seconds(PageReloadBackoff::kSteadyAfter.count(), page_stayed_up, data);
  }
  return G_SOURCE_REMOVE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  // The application itself ended the process, so this is no crash to recover from.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  auto& recovery = *static_cast<CrashRecovery*>(data);
  // The page did not stay up, so the notice must not be taken down by the timer from the last
  // reload.
  if (recovery.steady_source != 0) g_source_remove(recovery.steady_source);
  recovery.steady_source = 0;
  // Returning before the backoff is told means that a further report during the wait neither
  // counts as another crash nor prolongs the wait.
  if (recovery.reload_source != 0) return;  // a reload is already waiting
  const auto wait = recovery.backoff.crashed(PageReloadBackoff::Clock::now());
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit" : "crashed";
  g_printerr("plumo-tv: the page's web process %s; loading the page again in %lld s\n", why,
             static_cast<long long>(wait.count()));
  if (recovery.backoff.wants_notice()) show_notice(recovery);
  recovery.reload_source = g_timeout_add_seconds(static_cast<guint>(wait.count()), reload, data);
}

}  // namespace

void recover_page_after_web_process_crashes(WebKitWebView* web_view) {
  auto* recovery = new CrashRecovery{web_view, {}};
  g_signal_connect_data(
      web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), recovery,
      [](gpointer data, GClosure*) { delete static_cast<CrashRecovery*>(data); }, G_CONNECT_DEFAULT);
}

}  // namespace plumo
