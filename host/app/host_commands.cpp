/*
 * Registers the commands that the host answers without any receiver: page logging, the native
 * receiver check and opening links. Arguments are read through ArgumentReader with a byte limit
 * for each text, and a refusal or failure leaves the handler as a CommandError whose text names
 * the address.
 */
#include "host/app/host_commands.h"

#include "host/app/link_rule.h"
#include "host/commands/command_error.h"
#include "host/commands/command_registration.h"
#include "host/commands/log_text.h"
#include "host/commands/text_limits.h"

namespace plumo {

void add_host_commands(CommandDispatcher& dispatcher, LineSink log, ExternalOpener open_externally,
                       ExternalOpening opening) {
  add_command(dispatcher, "log_to_stdout", [log = std::move(log)](const ArgumentReader& args, const CommandRequest&) {
    const std::string level = args.text("level", kLogLevelMaxBytes);
    const std::string text = args.text("args", kLogTextMaxBytes);
    log("[webview:" + log_safe_text(level) + "] " + log_safe_text(text));
    return nullptr;
  });

  add_command(dispatcher, "native_webrtc_available",
              [](const ArgumentReader&, const CommandRequest&) -> nlohmann::json { return true; });

  add_command(
      dispatcher, kOpenUrlCommand,
      [open = std::move(open_externally), opening](const ArgumentReader& args, const CommandRequest&) {
        const std::string url = args.text("url", kUrlMaxBytes);
        // Comes before the link rule, so on a kiosk even an https address gets the kiosk refusal
        // and the opener is not called.
        if (opening == ExternalOpening::refused) {
          throw CommandError("refused to open '" + url + "': a kiosk screen opens no other application");
        }
        if (!may_open_externally(url)) {
          throw CommandError("refused to open '" + url + "': only http, https, mailto and tel addresses are opened");
        }
        // An empty text from the opener means success.
        if (auto error = open(url); !error.empty()) throw CommandError("failed to open '" + url + "': " + error);
        return nullptr;
      });
}

}  // namespace plumo
