// Records the TURN logins that webrtcbin's ICE agent hands to libnice, so a
// test can see the user and password a relay would be asked with. The test
// program defines libnice's nice_agent_set_relay_info itself; webrtcbin's
// calls reach that definition first, which notes the login and passes the
// call on to libnice's own.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace plumo::testing {

struct RelayLogin {
  std::string server;  // "host:port"
  std::string username;
  std::string password;
};

// Every login recorded so far, once at least `count` have been or the deadline has passed.
std::vector<RelayLogin> relay_logins(std::size_t count, std::chrono::milliseconds deadline);

}  // namespace plumo::testing
