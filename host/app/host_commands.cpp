#include "app/host_commands.h"

#include "app/command_arguments.h"
#include "app/link_rule.h"

namespace plumo {

void register_host_commands(CommandDispatcher& dispatcher, std::ostream& log, ExternalOpener open_externally) {
  dispatcher.add("log_to_stdout", [&log](const CommandRequest& request) {
    const auto level = text_argument(request, "level");
    if (!level.value) return CommandResult::failure(level.error);
    const auto args = text_argument(request, "args");
    if (!args.value) return CommandResult::failure(args.error);
    log << "[webview:" << *level.value << "] " << *args.value << std::endl;
    return CommandResult::success();
  });

  dispatcher.add("native_webrtc_available", [](const CommandRequest&) { return CommandResult::success(true); });

  dispatcher.add(kOpenUrlCommand, [open = std::move(open_externally)](const CommandRequest& request) {
    const auto url = text_argument(request, "url");
    if (!url.value) return CommandResult::failure(url.error);
    if (!may_open_externally(*url.value)) {
      return CommandResult::failure("refused to open '" + *url.value +
                                    "': only http, https, mailto and tel addresses are opened");
    }
    if (auto error = open(*url.value); !error.empty()) {
      return CommandResult::failure("failed to open '" + *url.value + "': " + error);
    }
    return CommandResult::success();
  });
}

}  // namespace plumo
