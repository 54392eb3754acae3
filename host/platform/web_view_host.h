// The platform seam of the host: one window holding a transparent web view
// above the video stage, the page served from our own URI scheme, scripts
// injected before the page's own, page requests to the host with answers, and
// scripts run in the page from any thread. The application describes what it
// wants in `WebViewHostConfig` (plain values plus handler functions) and gets
// an implementation from `create_web_view_host`. Beside it,
// display_power_assertions.h keeps the display awake. Nothing above these two
// headers includes a header of the window toolkit, the web view or a system
// service (GLib's portable utilities aside). Linux's implementation lives in
// gtk/, and what it uses below any toolkit (the session bus, the X server) in
// linux/.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/commands/command_dispatcher.h"
#include "host/splash/start_splash_look.h"

namespace plumo {

struct WindowConfig {
  std::string label;
  std::string title;
  int width = 0;  // logical pixels, used outside full screen
  int height = 0;
  bool fullscreen = false;
  bool transparent = false;
  bool decorated = true;
  bool kiosk = false;  // pointer hidden, no close request or quit key obeyed
  // Drawn over the page until the page draws its first frame; none when unset.
  std::optional<StartSplashLook> start_splash{};
};

struct TrustedCertificate {
  std::string host;
  std::string pem_file;
};

// The answer to a request of our scheme: bytes with their type, or an error.
struct SchemeResponse {
  bool ok = false;
  std::string content_type;
  std::string bytes;
  std::string error;
};

struct WebViewHostConfig {
  std::string application_id;
  WindowConfig window;
  std::string scheme;     // served under "{scheme}://localhost/"
  std::string start_url;  // the page the window opens
  // Requests are answered only from documents of this origin.
  std::string trusted_origin;
  // Besides pages of the trusted origin and of our scheme, the web view goes
  // only to these addresses and the pages under them.
  std::vector<std::string> leave_addresses;
  // Sent as the Content-Security-Policy of every answer of our scheme.
  std::string content_security_policy;
  std::string bridge_key;  // travels with every page request
  // Run after the bridge, before the page's own scripts, with the bridge in
  // scope as `host` (the page's own bundle takes it once from the global).
  std::vector<std::string> start_scripts;
  std::string data_dir;  // persistent web data (local storage)
  std::string cache_dir;
  std::vector<TrustedCertificate> trusted_certificates;
  bool page_console_to_stdout = false;  // development only

  // Handlers; each runs on the main thread.
  std::function<SchemeResponse(std::string_view path)> serve_scheme_request;
  // A page request that carried the right key from the trusted origin; the
  // answer may come later, on the main thread.
  std::function<void(const CommandRequest&, CommandAnswer)> handle_command;
  // Each time the web view commits the load of a new document (not for
  // in-page navigation): whatever the earlier document set up is gone.
  std::function<void()> on_new_document;
};

class WebViewHost {
 public:
  virtual ~WebViewHost() = default;

  // Opens the window and runs the event loop until the application quits.
  // Returns an error description when the loop could not run or ended in
  // error, or an empty text.
  virtual std::string run() = 0;

  // Runs `script` in the page. Safe from any thread: calls from another
  // thread hop to the main thread and run in the order they were made.
  // Dropped when no page exists (yet or any more) and when the page shown is
  // not of the trusted origin, so that nothing meant for the application's
  // page reaches another one.
  virtual void evaluate_script(std::string script) = 0;

  // Opens `address` with the system's default handler. Main thread. Returns
  // an error description, or an empty text.
  virtual std::string open_externally(const std::string& address) = 0;
};

std::unique_ptr<WebViewHost> create_web_view_host(WebViewHostConfig config);

}  // namespace plumo
