// The commands the host itself answers: writing a page's log line on standard
// output, telling the page that the native receiver is built in, and opening
// a link with the system's default handler (only addresses the link rule
// allows ever reach `open_externally`).
#pragma once

#include <functional>
#include <string>

#include "host/commands/command_dispatcher.h"
#include "host/commands/log_line.h"

namespace plumo {

// Opens an address; returns an error description, or an empty text.
using ExternalOpener = std::function<std::string(const std::string& address)>;

inline constexpr const char* kOpenUrlCommand = "plugin:opener|open_url";

// A kiosk box shows nothing but the screen: there, every address is refused
// with "refused to open '{url}': a kiosk screen opens no other application".
enum class ExternalOpening { allowed, refused };

// Each page log line goes to `log` whole, in one call (standard output in the
// running host, where receiver threads write lines at the same time).
void add_host_commands(CommandDispatcher& dispatcher, LineSink log, ExternalOpener open_externally,
                       ExternalOpening opening = ExternalOpening::allowed);

}  // namespace plumo
