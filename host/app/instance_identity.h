// Which running plumo-tv a start belongs to. A box shows one window: a second
// start (the menu entry beside a running kiosk) must bring the running one
// forward instead of opening a second full-screen window on the same data
// directory and screen identity. The application id is what the session bus
// keeps unique, so the instances that share a data directory share an id: the
// user's own directory gives the plain id, and a directory given on the
// command line (tests, development) gives an id of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plumo {

std::string instance_application_id(std::string_view application_id, const std::optional<std::string>& data_dir);

}  // namespace plumo
