/*
 * Interposes on the libnice call that hands over a relay: each call is appended to one
 * process-wide list under a mutex, wakes any waiter, and then goes on to the next definition in
 * link order, whose result is returned. Entries stay in the list for the life of the process, so a
 * count covers earlier tests too.
 */
#include "relay_login_recorder.h"

#include <dlfcn.h>
#include <nice/agent.h>

#include <condition_variable>
#include <mutex>

namespace plumo::testing {
namespace {

std::mutex logins_mutex;
std::condition_variable logins_changed;
std::vector<RelayLogin> logins;  // guarded by logins_mutex

}  // namespace

std::vector<RelayLogin> relay_logins(std::size_t count, std::chrono::milliseconds deadline) {
  std::unique_lock lock(logins_mutex);
  // The predicate is checked before any wait, so earlier logins count at once. After a timeout the
  // list may be shorter than asked.
  logins_changed.wait_for(lock, deadline, [count] { return logins.size() >= count; });
  return logins;
}

}  // namespace plumo::testing

// Runs on the ICE agent's thread (webrtcbin adds relays when it makes a
// stream, or once a server's host is resolved).
extern "C" gboolean nice_agent_set_relay_info(NiceAgent *agent, guint stream_id, guint component_id,
                                              const gchar *server_ip, guint server_port, const gchar *username,
                                              const gchar *password, NiceRelayType type) {
  using Original =
      gboolean (*)(NiceAgent *, guint, guint, const gchar *, guint, const gchar *, const gchar *, NiceRelayType);
  static const auto original = reinterpret_cast<Original>(dlsym(RTLD_NEXT, "nice_agent_set_relay_info"));
  {
    std::lock_guard lock(plumo::testing::logins_mutex);
    plumo::testing::logins.push_back({std::string(server_ip ? server_ip : "") + ":" + std::to_string(server_port),
                                      username ? username : "", password ? password : ""});
  }
  plumo::testing::logins_changed.notify_all();
  return original(agent, stream_id, component_id, server_ip, server_port, username, password, type);
}
