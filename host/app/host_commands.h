// The commands the host itself answers: writing a page's log line on standard
// output, telling the page that the native receiver is built in, and opening
// a link with the system's default handler (only addresses the link rule
// allows ever reach `open_externally`).
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "command_dispatcher.h"

namespace plumo {

// Opens an address; returns an error description, or an empty text.
using ExternalOpener = std::function<std::string(const std::string& address)>;

inline constexpr const char* kOpenUrlCommand = "plugin:opener|open_url";

void register_host_commands(CommandDispatcher& dispatcher, std::ostream& log, ExternalOpener open_externally);

}  // namespace plumo
