// Routes a page request to the host command of that name. Commands start on
// the main thread, one at a time, and answer with a JSON result or a plain
// English error text that the page's call fails with. Most answer before they
// return; a command that waits for the system (the display-sleep pair) answers
// later, on the main thread, without holding up the commands after it. The
// dispatcher knows nothing of the web view; the platform layer hands it
// requests that already passed the bridge-key and origin checks.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/commands/text_limits.h"

namespace plumo {

// The window a request came from, as the platform's opaque object (a
// GtkWindow* on Linux), or null when the request did not come from a window
// carrying our web view.
using NativeWindow = void*;

struct CommandRequest {
  std::string name;
  nlohmann::json args;  // the argument record, camel-case keys
  NativeWindow window = nullptr;
};

struct CommandResult {
  bool ok = true;
  nlohmann::json value;  // the result when ok
  std::string error;     // the error text when not ok

  static CommandResult success(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
  static CommandResult failure(std::string text) { return {false, nullptr, std::move(text)}; }
};

// Receives a command's result; called exactly once.
using CommandAnswer = std::function<void(CommandResult result)>;
using CommandHandler = std::function<void(const CommandRequest&, CommandAnswer answer)>;

class CommandDispatcher {
 public:
  void add(std::string name, CommandHandler handler) { handlers_[std::move(name)] = std::move(handler); }

  void dispatch(const CommandRequest& request, CommandAnswer answer) const {
    if (request.name.size() > kCommandNameMaxBytes) {
      return answer(
          CommandResult::failure("Command name too long: at most " + std::to_string(kCommandNameMaxBytes) + " bytes"));
    }
    auto found = handlers_.find(request.name);
    if (found == handlers_.end()) return answer(CommandResult::failure("Command " + request.name + " not found"));
    found->second(request, std::move(answer));
  }

  // The result of a command that answers before returning; a command still
  // waiting for the system fails with a text that says so.
  CommandResult dispatch(const CommandRequest& request) const {
    std::optional<CommandResult> result;
    dispatch(request, [&result](CommandResult answered) { result = std::move(answered); });
    return result ? std::move(*result) : CommandResult::failure("command " + request.name + " has not answered yet");
  }

 private:
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace plumo
