// The plumo-tv command line: --help, --version and the development options
// that tests and front-end work need. None of the development options is
// ever set by a normal start.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/platform/web_view_host.h"

namespace plumo {

struct CommandLineOptions {
  bool show_help = false;
  bool show_version = false;
  bool kiosk = false;     // full screen that nobody closes by accident, pointer hidden
  bool windowed = false;  // start outside full screen
  bool stats = false;     // start with the statistics panel showing
  std::vector<TrustedCertificate> trusted_certificates;
  std::optional<std::string> data_dir;  // web data directory for this run
  bool ice_loopback = false;
  bool page_console = false;                 // copy the page's console messages to standard output
  std::optional<std::string> start_url;      // a page to open instead of the embedded one
  std::vector<std::string> leave_addresses;  // more addresses the page may take the window to
};

struct ParsedCommandLine {
  CommandLineOptions options;
  std::string error;  // empty when the command line is valid
};

ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments);

std::string command_line_help();

}  // namespace plumo
