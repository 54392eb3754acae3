/*
 * Parses the command line, builds the application context, registers the page's commands and runs
 * the web view host until its event loop ends, turning each outcome into an exit status. The
 * helpers before run_application gather the context, the options and two embedded assets into one
 * WebViewHostConfig. Page requests come back through two callbacks in that config: one serves
 * embedded assets, the other hands commands to the dispatcher. The dispatcher, the bridge services
 * and the host refer to one another, so the order in which they are created and stopped matters.
 */
#include "host/app/application.h"

#include <glib.h>

#include <iostream>
#include <system_error>

#include "host/app/application_context.h"
#include "host/app/bridge_commands.h"
#include "host/app/command_line.h"
#include "host/app/host_commands.h"
#include "host/app/instance_identity.h"
#include "host/app/page_policy.h"
#include "host/assets/asset_server.h"
#include "host/assets/content_security_policy.h"
#include "host/commands/command_dispatcher.h"
#include "host/commands/log_line.h"
#include "host/page/page_origin.h"
#include "host/platform/display_power_assertions.h"
#include "host/platform/web_view_host.h"
#include "host/receivers/statistics_commands.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo {

extern const std::string_view kLinkHandlerScript;  // generated from link_handler.js

namespace {

constexpr int kFatalStatus = 101;
constexpr int kUsageStatus = 2;

std::string user_dir(const char* base, const std::string& package) { return std::string(base) + "/" + package; }

// The page's splash as the page's build describes it, for the window to draw
// until the page draws; none (and a line saying why) when it cannot be read.
std::optional<StartSplashLook> start_splash_look(const EmbeddedAssetTable& assets) {
  AssetAnswer answer = serve_asset(assets, kStartSplashAssetPath);
  StartSplashLookReading reading =
      answer.asset ? read_start_splash_look(answer.asset->bytes) : StartSplashLookReading{std::nullopt, answer.error};
  if (!reading.look) std::cerr << "plumo-tv: no start-up splash: " << reading.error << "\n";
  return std::move(reading.look);
}

// Where the page's build says it leaves for and loads scripts from; nothing
// (and a line saying why) when that cannot be read: then the page may leave
// for no address and run only its own scripts.
PagePolicyReading page_policy(const EmbeddedAssetTable& assets) {
  AssetAnswer answer = serve_asset(assets, kPagePolicyAssetPath);
  PagePolicyReading reading =
      answer.asset ? read_page_policy(answer.asset->bytes) : PagePolicyReading{{}, {}, answer.error};
  if (!reading.error.empty()) std::cerr << "plumo-tv: no page policy: " << reading.error << "\n";
  return reading;
}

// The returned config holds a reference to `dispatcher` and a pointer to the asset table, so both
// must outlive the host built from it.
WebViewHostConfig web_view_config(const ApplicationContext& context, const CommandLineOptions& options,
                                  CommandDispatcher& dispatcher) {
  const std::string package(context.identity.package_name);
  WebViewHostConfig config;
  // Without a data directory option this is the plain application id; with one, a hash of the
  // directory is appended, so such a run does not share the normal start's id.
  config.application_id = instance_application_id(context.identity.application_id, options.data_dir);
  config.window = context.main_window;
  config.window.kiosk = options.kiosk;
  config.window.start_splash = start_splash_look(*context.assets);
  config.scheme = std::string(kPageScheme);
  config.start_url = options.start_url.value_or(std::string(kPageUrl));
  // Derived from the start URL, so with --dev-url the trusted origin is that page's own and not
  // the embedded page's.
  config.trusted_origin = origin_of(config.start_url);
  PagePolicyReading policy = page_policy(*context.assets);
  config.leave_addresses = std::move(policy.leave_addresses);
  config.leave_addresses.insert(config.leave_addresses.end(), options.leave_addresses.begin(),
                                options.leave_addresses.end());
  config.content_security_policy = content_security_policy(policy.script_origins);
  config.bridge_key = context.bridge_key;
  config.start_scripts = {std::string(kLinkHandlerScript)};
  config.data_dir = options.data_dir.value_or(user_dir(g_get_user_data_dir(), package));
  // With --dev-data-dir=/tmp/t the cache goes to /tmp/t/cache, so the run leaves the user's own
  // cache directory alone.
  config.cache_dir = options.data_dir ? *options.data_dir + "/cache" : user_dir(g_get_user_cache_dir(), package);
  config.trusted_certificates = options.trusted_certificates;
  config.page_console_to_stdout = options.page_console;
  config.serve_scheme_request = [assets = context.assets](std::string_view path) {
    AssetAnswer answer = serve_asset(*assets, path);
    if (!answer.asset) return SchemeResponse{false, {}, {}, answer.error};
    return SchemeResponse{true, std::move(answer.asset->content_type), std::move(answer.asset->bytes), {}};
  };
  config.handle_command = [&dispatcher](const CommandRequest& request, CommandAnswer answer) {
    dispatcher.dispatch(request, std::move(answer));
  };
  return config;
}

}  // namespace

int run_application(int argc, char** argv) {
  const ParsedCommandLine parsed = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  const CommandLineOptions& options = parsed.options;
  // Tested before help and version: `--help --bogus` prints the error and exits with 2, although
  // show_help is set.
  if (!parsed.error.empty()) {
    std::cerr << "plumo-tv: " << parsed.error << "\n" << command_line_help();
    return kUsageStatus;
  }
  if (options.show_help) {
    std::cout << command_line_help();
    return 0;
  }
  if (options.show_version) {
    std::cout << ApplicationIdentity{}.version << "\n";
    return 0;
  }
  if (options.ice_loopback) plumo_receiver_set_gather_on_loopback(1);

  BuiltContext built;
  try {
    // A failed entropy source throws while the bridge key is made; an asset table that cannot
    // serve the page comes back as built.error instead.
    built = build_application_context(embedded_asset_table(), !options.windowed);
  } catch (const std::system_error& error) {
    std::cerr << "fatal: " << error.what() << "\n";
    return kFatalStatus;
  }
  if (!built.context) {
    std::cerr << "the embedded application context failed during creation: " << built.error << "\n";
    return kFatalStatus;
  }
  const ApplicationContext& context = *built.context;

  CommandDispatcher dispatcher;
  // Declared after the dispatcher, so it is freed first, while the dispatcher its config refers to
  // still exists. It stays null until create_web_view_host below; the callbacks capture the
  // variable by reference and so find the host when they run.
  std::unique_ptr<WebViewHost> host;
  const BridgeServices bridge = add_bridge_commands(
      dispatcher, [&host](std::string script) { host->evaluate_script(std::move(script)); },
      create_display_power_assertions(write_stdout_line));
  add_statistics_commands(dispatcher, bridge.receivers, options.stats);
  WebViewHostConfig config = web_view_config(context, options, dispatcher);
  // A new document has subscribed to nothing yet, so what the previous one subscribed to is
  // dropped.
  config.on_new_document = [events = bridge.events] { events->forget_subscriptions(); };
  host = create_web_view_host(std::move(config));
  add_host_commands(
      dispatcher, write_stdout_line, [&host](const std::string& address) { return host->open_externally(address); },
      options.kiosk ? ExternalOpening::refused : ExternalOpening::allowed);

  // Blocks until the event loop ends. The error is kept rather than returned at once, so that
  // shut_down() also follows a failed run.
  const std::string error = host->run();
  // No page script runs any more (the window was closed, or still stands after
  // a quit), but receivers still call back on their own threads: stop
  // delivery, then the receivers, before the host that delivery goes through
  // is freed.
  bridge.shut_down();
  if (!error.empty()) {
    std::cerr << "running the application failed: " << error << "\n";
    return kFatalStatus;
  }
  return 0;
}

}  // namespace plumo
