/*
 * Builds the web view and carries traffic between the page and the host. Asset requests on our
 * scheme go to the configured handler and return as in-memory streams; page messages pass origin,
 * type and key checks before they become commands, whose answers travel back through a
 * PendingReply. The scheme handler, the message channel and the load handler all point at the
 * caller's WebViewHostConfig rather than copying it, so it must stay in place while they can run.
 * The scheme has to be registered and the view built, with its scripts and handlers, before the
 * caller starts the load.
 */
#include "host/platform/gtk/page_web_view.h"

#include <memory>

#include "common/gerror_text.h"
#include "common/gobject_ptr.h"
#include "host/page/bridge_message.h"
#include "host/page/page_origin.h"
#include "host/platform/gtk/host_bridge_script.h"
#include "host/platform/gtk/page_confinement.h"
#include "host/platform/gtk/page_crash_recovery.h"
#include "host/platform/gtk/page_rendering.h"

namespace plumo {

namespace {

void answer_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& config = *static_cast<const WebViewHostConfig*>(data);
  SchemeResponse response = config.serve_scheme_request(webkit_uri_scheme_request_get_path(request));
  if (!response.ok) {
    GError* error = g_error_new_literal(g_quark_from_static_string("plumo-asset-error"), 404, response.error.c_str());
    // Finishing with an error leaves the GError ours, so it is freed right after.
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The size is read before the move below, which leaves response.bytes with unspecified contents.
  const gsize size = response.bytes.size();
  // The body moves to a heap string that the GBytes deletes with its last reference. WebKit may
  // still be reading the stream after this function has returned, so the data cannot stay in the
  // local response.
  auto* bytes = new std::string(std::move(response.bytes));
  GBytes* body = g_bytes_new_with_free_func(
      bytes->data(), size, [](gpointer s) { delete static_cast<std::string*>(s); }, bytes);
  // The stream holds its own reference to the bytes, so ours can be dropped at once.
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  g_bytes_unref(body);
  GObjectPtr<WebKitURISchemeResponse> answer(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_content_type(answer.get(), response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The policy is sent with each successful answer; it has to be in the headers before they are
  // handed to the response.
  soup_message_headers_append(headers, "Content-Security-Policy", config.content_security_policy.c_str());
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes the headers
  webkit_uri_scheme_response_set_status(answer.get(), 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// Answers the page's request once the command has answered; keeps the reply
// and its script context alive until then.
class PendingReply {
 public:
  // Both arguments are only borrowed from the signal, so references are taken here and given back
  // in the destructor.
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const CommandResult& result) {
    const std::string answer = encode_bridge_answer(result);
    GObjectPtr<JSCValue> value(jsc_value_new_string(context_, answer.c_str()));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

void handle_page_message(WebKitWebView* web_view, JSCValue* message, const WebViewHostConfig& config,
                         CommandAnswer answer) {
  const char* page_uri = webkit_web_view_get_uri(web_view);
  // The origin is checked against the address the view shows now, before the message is read at
  // all. An empty trusted origin refuses every request, so that it can never match an origin that
  // also comes out empty.
  if (!page_uri || config.trusted_origin.empty() || origin_of(page_uri) != config.trusted_origin) {
    return answer(CommandResult::failure(std::string(kRefusedOriginError)));
  }
  // The conversion below would turn a number or an object into text as well, so the type has to be
  // checked first.
  if (!jsc_value_is_string(message)) return answer(CommandResult::failure(std::string(kMalformedRequestError)));
  char* text = jsc_value_to_string(message);
  DecodedBridgeRequest decoded = decode_bridge_request(text, config.bridge_key);
  g_free(text);
  if (!decoded.accepted) return answer(CommandResult::failure(decoded.error));
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(web_view));
  // Commands get the window that holds the view, or null while the view is in none.
  decoded.request.window = GTK_IS_WINDOW(root) ? root : nullptr;
  config.handle_command(decoded.request, std::move(answer));
}

struct PageChannel {
  WebKitWebView* web_view;  // owns the content manager, so outlives its signals
  const WebViewHostConfig* config;
};

// Runs on the main thread for every message the page posts to our channel;
// the answer goes back when the command gives it, now or later.
gboolean on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto* channel = static_cast<const PageChannel*>(data);
  // Shared ownership lets the answer callback be copied and kept by a slow command. The reply and
  // its context are released when the last copy of the callback goes.
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(message));
  handle_page_message(channel->web_view, message, *channel->config,
                      [pending](const CommandResult& result) { pending->answer(result); });
  // TRUE tells WebKit that the message is handled and that the reply may follow later.
  return TRUE;
}

// Main thread, as each new document's load is committed.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  const auto& config = *static_cast<const WebViewHostConfig*>(data);
  if (event == WEBKIT_LOAD_COMMITTED && config.on_new_document) config.on_new_document();
}

void add_top_frame_script(WebKitUserContentManager* manager, const std::string& source) {
  // The two null lists put no limit on addresses, so the script is injected into whatever document
  // the top frame loads. Document start places it ahead of the page's own scripts.
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace

void register_page_scheme(const WebViewHostConfig& config) {
  WebKitWebContext* context = webkit_web_context_get_default();
  // The configuration is passed by address without a destroy function, so it stays the caller's.
  // The cast only fits it to gpointer; answer_scheme_request reads it as const again.
  webkit_web_context_register_uri_scheme(context, config.scheme.c_str(), answer_scheme_request,
                                         const_cast<WebViewHostConfig*>(&config), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure makes WebKit treat the scheme like https in mixed-content checks, and CORS-enabled lets
  // it take part in cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, config.scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config.scheme.c_str());
}

std::string trust_certificates(WebKitNetworkSession* session, const std::vector<TrustedCertificate>& certificates) {
  for (const auto& trusted : certificates) {
    GError* error = nullptr;
    GObjectPtr<GTlsCertificate> certificate(g_tls_certificate_new_from_file(trusted.pem_file.c_str(), &error));
    // The first unreadable file ends the loop. Certificates before it stay allowed in the session;
    // those after it are not tried.
    if (!certificate) return "cannot read certificate " + trusted.pem_file + ": " + take_error_text(error);
    webkit_network_session_allow_tls_certificate_for_host(session, certificate.get(), trusted.host.c_str());
  }
  return {};
}

GtkWidget* create_page_web_view(const WebViewHostConfig& config, WebKitNetworkSession* session) {
  // This may set environment variables for WebKit, so it has to come before the view is created.
  choose_page_rendering(gdk_display_get_default());
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  add_top_frame_script(content.get(),
                       host_bridge_script(config.bridge_key, config.trusted_origin, config.start_scripts));
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kBridgeChannelName, nullptr);

  // The session and the content manager can only be given at construction, hence g_object_new. The
  // view takes its own reference to the manager, so the local one may end with this function.
  GtkWidget* web_view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session, "user-content-manager", content.get(), nullptr));
  // The signal detail must be the same name that was registered above, so that only messages on
  // this channel reach on_page_message.
  const std::string signal = std::string("script-message-with-reply-received::") + kBridgeChannelName;
  g_signal_connect_data(
      content.get(), signal.c_str(), G_CALLBACK(on_page_message), new PageChannel{WEBKIT_WEB_VIEW(web_view), &config},
      [](gpointer channel, GClosure*) { delete static_cast<PageChannel*>(channel); }, G_CONNECT_DEFAULT);

  confine_page(WEBKIT_WEB_VIEW(web_view), config);
  recover_page_after_web_process_crashes(WEBKIT_WEB_VIEW(web_view));
  g_signal_connect(web_view, "load-changed", G_CALLBACK(on_load_changed), const_cast<WebViewHostConfig*>(&config));

  if (config.page_console_to_stdout) {
    webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(web_view)),
                                                                TRUE);
  }
  // With zero alpha, whatever lies beneath the view shows wherever the page paints nothing.
  const GdkRGBA transparent{0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(web_view), &transparent);
  return web_view;
}

}  // namespace plumo
