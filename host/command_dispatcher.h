// Routes a page request to the host command of that name. Commands run on the
// main thread, one at a time, and answer before they return: a JSON result or
// a plain English error text that the page's call fails with. The dispatcher
// knows nothing of the web view; the platform layer hands it requests that
// already passed the bridge-key and origin checks.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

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

using CommandHandler = std::function<CommandResult(const CommandRequest&)>;

class CommandDispatcher {
 public:
  void add(std::string name, CommandHandler handler) { handlers_[std::move(name)] = std::move(handler); }

  CommandResult dispatch(const CommandRequest& request) const {
    auto found = handlers_.find(request.name);
    if (found == handlers_.end()) return CommandResult::failure("Command " + request.name + " not found");
    return found->second(request);
  }

 private:
  std::map<std::string, CommandHandler, std::less<>> handlers_;
};

}  // namespace plumo
