/*
 * Turns the argument list into CommandLineOptions, or into one error text. The parser walks the
 * arguments once; plain switches set a flag, while options with a value go through is_option to
 * recognise them and then take_value to fetch the value, which may use up the following argument.
 * The first error ends the walk, and the options read so far are then not to be used.
 */
#include "host/app/command_line.h"

namespace plumo {

namespace {

// Splits "--name=value" and "--name value" forms; `next` advances past a
// value taken from the following argument.
struct OptionValue {
  // Absent only when nothing followed the option; `--dev-url=` gives an empty text, which counts
  // as a value.
  std::optional<std::string> value;
  std::string error;
};

OptionValue take_value(const std::vector<std::string>& arguments, size_t& next, const std::string& name,
                       const std::string& argument) {
  if (argument.size() > name.size() && argument[name.size()] == '=') return {argument.substr(name.size() + 1), {}};
  // Moves the caller's loop index, so the value is not read again as an option. The value is taken
  // as it stands: `--dev-data-dir --stats` makes "--stats" the directory.
  if (next + 1 < arguments.size()) return {arguments[++next], {}};
  return {std::nullopt, "option " + name + " needs a value"};
}

// The '=' is part of the prefix, so "--dev-urls" does not match "--dev-url". Searching backwards
// from position 0 compares at the start of the text only.
bool is_option(const std::string& argument, const std::string& name) {
  return argument == name || argument.rfind(name + "=", 0) == 0;
}

}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments) {
  ParsedCommandLine parsed;
  auto& options = parsed.options;
  for (size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      options.show_help = true;
    } else if (argument == "--version" || argument == "-V") {
      options.show_version = true;
    } else if (argument == "--kiosk") {
      options.kiosk = true;
    } else if (argument == "--stats") {
      options.stats = true;
    } else if (argument == "--dev-windowed") {
      options.windowed = true;
    } else if (argument == "--dev-ice-loopback") {
      options.ice_loopback = true;
    } else if (argument == "--dev-page-console") {
      options.page_console = true;
    } else if (is_option(argument, "--dev-trust-certificate")) {
      auto taken = take_value(arguments, i, "--dev-trust-certificate", argument);
      // The first '=' divides host from file, so "tv.local=/a=b.pem" gives the host "tv.local" and
      // the file "/a=b.pem". A missing value yields npos here, and its own error is reported first
      // below.
      const auto separator = taken.value ? taken.value->find('=') : std::string::npos;
      if (!taken.value) {
        // Both halves must be present: "=x.pem" has its separator at 0, and "host=" has it at 4
        // with a size of 5, so both are refused.
        parsed.error = taken.error;
      } else if (separator == std::string::npos || separator == 0 || separator + 1 == taken.value->size()) {
        parsed.error = "option --dev-trust-certificate takes HOST=PEMFILE, got '" + *taken.value + "'";
      } else {
        options.trusted_certificates.push_back({taken.value->substr(0, separator), taken.value->substr(separator + 1)});
      }
    } else if (is_option(argument, "--dev-data-dir")) {
      auto taken = take_value(arguments, i, "--dev-data-dir", argument);
      // A repeated option replaces the earlier value. The error is empty when a value was found,
      // so the assignment after this lets the loop go on.
      options.data_dir = taken.value;
      parsed.error = taken.error;
    } else if (is_option(argument, "--dev-leave-address")) {
      auto taken = take_value(arguments, i, "--dev-leave-address", argument);
      if (taken.value) options.leave_addresses.push_back(*taken.value);
      parsed.error = taken.error;
    } else if (is_option(argument, "--dev-url")) {
      auto taken = take_value(arguments, i, "--dev-url", argument);
      options.start_url = taken.value;
      parsed.error = taken.error;
    } else {
      parsed.error = "unknown option '" + argument + "'";
    }
  }
  // Checked after the loop, so the order of the two options does not matter; an error found
  // earlier is kept.
  if (parsed.error.empty() && options.kiosk && options.windowed) {
    parsed.error = "options --kiosk and --dev-windowed cannot be used together";
  }
  return parsed;
}

// Written by hand beside the parser: an option added above shows up here only when its text is
// added too.
std::string command_line_help() {
  return R"(Usage: plumo-tv [OPTION...]

Plumo TV: the screen side of phone-to-screen casting. Opens one full-screen
window that shows the pairing screen and the phones' pictures.

Options:
  -h, --help                       show this help and exit
  -V, --version                    print the version and exit
      --kiosk                      run as the screen of a dedicated box: full
                                   screen, mouse pointer hidden, the window's
                                   close request and the keys below ignored
      --stats                      start with the statistics panel showing (the
                                   I key or a remote's Info key shows and hides it)

Development options (never needed in normal use):
  --dev-windowed                   start in a 1280x720 window instead of full screen
  --dev-trust-certificate=HOST=PEMFILE
                                   trust the certificate in PEMFILE for HOST only
                                   (for a local test backend); repeatable
  --dev-data-dir=DIR               keep the page's web data (local storage) in DIR
                                   instead of the user's data directory
  --dev-ice-loopback               let the receivers use the loopback address for
                                   WebRTC
  --dev-page-console               copy the page's console messages to standard
                                   output (for tests reading the page's log lines)
  --dev-url=URL                    open URL instead of the embedded page
                                   (front-end development); the host bridge answers
                                   pages of that origin only
  --dev-leave-address=URL          let the page also take the window to URL and
                                   the pages under it; repeatable

Keys (except with --kiosk): F11 toggles full screen, Ctrl+H hides the window,
Ctrl+Q quits.
)";
}

}  // namespace plumo
