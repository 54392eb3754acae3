// Waiting on the main thread without stopping it: the video layers draw and
// the statistics' replies may land there, so a wait runs the default main
// context until its condition holds.
#ifndef PLUMO_TESTS_RECEIVER_MAIN_CONTEXT_PUMP_H
#define PLUMO_TESTS_RECEIVER_MAIN_CONTEXT_PUMP_H

#include <glib.h>

#include <chrono>
#include <thread>

namespace plumo::testing {

// Main thread: runs the main context until `condition` holds (true) or
// `limit` has passed (false).
template <typename Condition>
bool pump_until(Condition condition, std::chrono::steady_clock::duration limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_MAIN_CONTEXT_PUMP_H
