/*
 * Hooks signal handlers onto a WebKit view and its network session, and each handler either lets
 * an action go ahead or refuses it with a log line. Navigations are judged by one NavigationRule,
 * built in confine_page and owned by its signal connection; the other handlers keep no state and
 * refuse whatever reaches them. Downloads are stopped in two places: as a response the view cannot
 * display, and at the session for one that has already started. The session is hooked by a
 * separate call, so confine_page alone does not cover it.
 */
#include "host/platform/gtk/page_confinement.h"

#include <string>

#include "host/commands/log_text.h"
#include "host/page/navigation_rule.h"
#include "host/page/page_origin.h"

namespace plumo {

namespace {

void log_decision(const std::string& what) { g_printerr("plumo-tv: %s\n", what.c_str()); }

// A null address becomes empty text before it reaches log_safe_text, so callers may pass what
// WebKit returns without checking it.
std::string quoted(const char* uri) { return "'" + log_safe_text(uri ? uri : "") + "'"; }

const char* navigation_uri(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// Main thread, for every navigation, new-window request and response.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  const auto& rule = *static_cast<const NavigationRule*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      const char* uri = navigation_uri(decision);
      // An action without an address is refused like one the rule rejects; the null test comes
      // first because the rule needs text to judge.
      if (uri != nullptr && rule.allows(uri)) {
        if (rule.leaves_our_page(uri)) log_decision("the page leaves for " + quoted(uri));
        webkit_policy_decision_use(decision);
      } else {
        log_decision("navigation to " + quoted(uri) + " refused: not the application's page");
        webkit_policy_decision_ignore(decision);
      }
      // TRUE tells WebKit that the decision is settled here. Each branch must therefore have
      // called use or ignore before this point.
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      log_decision("new window for " + quoted(navigation_uri(decision)) + " refused");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_use(decision);
      } else {
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        log_decision("download of " + quoted(uri) + " refused: the page shows only what it can display");
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    }
  }
  // Decision types other than the three above are left to WebKit's default handling.
  return FALSE;
}

// Main thread, when the page asks for a window of its own (window.open): none.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  log_decision("new window for " + quoted(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))) +
               " refused");
  return nullptr;
}

// Main thread, when a right click or the Menu key would open WebKit's menu.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult*, gpointer) {
  log_decision("context menu refused");
  return TRUE;
}

// Main thread. Takes every drag over the web view before WebKit's own drop
// target sees it, shows it no action, and drops it.
GdkDragAction on_drag_over(GtkDropTargetAsync*, GdkDrop*, double, double, gpointer) { return GDK_ACTION_COPY; }

gboolean on_drop(GtkDropTargetAsync*, GdkDrop* drop, double, double, gpointer) {
  log_decision("drop refused");
  // A drop has to be finished, or its source keeps waiting for the outcome. Finishing with no
  // action tells the source that nothing was taken.
  gdk_drop_finish(drop, static_cast<GdkDragAction>(0));
  return TRUE;
}

void refuse_drops(GtkWidget* widget) {
  // Null formats match any kind of content, and the capture phase below lets this target act
  // before controllers deeper in the widget tree.
  GtkDropTargetAsync* target = gtk_drop_target_async_new(nullptr, static_cast<GdkDragAction>(GDK_ACTION_ALL));
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(target), GTK_PHASE_CAPTURE);
  // Both signals are answered with the copy action, so GTK counts this target as willing and
  // delivers the drop to on_drop, which turns it down.
  g_signal_connect(target, "drag-enter", G_CALLBACK(on_drag_over), nullptr);
  g_signal_connect(target, "drag-motion", G_CALLBACK(on_drag_over), nullptr);
  g_signal_connect(target, "drop", G_CALLBACK(on_drop), nullptr);
  gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(target));
}

// Main thread, for each download the session starts.
void on_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  log_decision("download of " + quoted(webkit_uri_request_get_uri(webkit_download_get_request(download))) + " refused");
  webkit_download_cancel(download);
}

}  // namespace

void confine_page(WebKitWebView* web_view, const WebViewHostConfig& config) {
  // The rule gets two origins of our own, the trusted one and that of our scheme on localhost,
  // plus the addresses the page may leave for. It is freed with the signal's closure, so it lasts
  // as long as on_decide_policy can be called.
  auto* rule =
      new NavigationRule({config.trusted_origin, origin_of(config.scheme + "://localhost/")}, config.leave_addresses);
  g_signal_connect_data(
      web_view, "decide-policy", G_CALLBACK(on_decide_policy), rule,
      [](gpointer data, GClosure*) { delete static_cast<NavigationRule*>(data); }, G_CONNECT_DEFAULT);
  g_signal_connect(web_view, "create", G_CALLBACK(on_create), nullptr);
  g_signal_connect(web_view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  refuse_drops(GTK_WIDGET(web_view));
}

void refuse_downloads(WebKitNetworkSession* session) {
  g_signal_connect(session, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace plumo
