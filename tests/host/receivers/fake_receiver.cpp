/*
 * Keeps one process-wide state behind a mutex: the C functions write it, and the test-side
 * functions read it or prime the next creation. A handle is a serial number cast to a pointer, not
 * the address of an object, so a call on a destroyed receiver touches no freed memory and is
 * simply recorded with a mark. Creation stores an empty callback record under a new serial,
 * set_callbacks fills it and destroy erases it. The state outlives a single test, so reset must
 * run before each test that expects serials to start at #1.
 */
#include "tests/host/receivers/fake_receiver.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace fake_receiver {

namespace {

struct State {
  // Not recursive, and record() takes it too, so a function that needs both calls record() first
  // and locks afterwards.
  std::mutex mutex;
  std::vector<std::string> calls;
  std::map<int, plumo_receiver_callbacks> live;  // by serial; erased at destroy
  // Incremented before use, so the first receiver is #1 and no handle handed out is null.
  int last_serial = 0;
  enum class NextCreate { succeed, fail, throw_exception } next_create = NextCreate::succeed;
};

State& state() {
  static State instance;
  return instance;
}

// Undoes the cast made at creation.
int serial_of(plumo_receiver* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

// Records "name #serial rest", marking calls on receivers that no longer exist.
void record(plumo_receiver* handle, const std::string& name, const std::string& rest = "") {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  int serial = serial_of(handle);
  // An empty rest adds no trailing space: "create_offer #1", but "set_rotation #1 90".
  std::string line = name + " #" + std::to_string(serial) + (rest.empty() ? "" : " " + rest);
  if (!s.live.contains(serial)) line += " (not live)";
  s.calls.push_back(line);
}

}  // namespace

void reset() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.calls.clear();
  s.live.clear();
  s.last_serial = 0;
  s.next_create = State::NextCreate::succeed;
}

std::vector<std::string> calls() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  return s.calls;
}

void fail_next_create() {
  std::lock_guard lock(state().mutex);
  state().next_create = State::NextCreate::fail;
}

void throw_on_next_create() {
  std::lock_guard lock(state().mutex);
  state().next_create = State::NextCreate::throw_exception;
}

int last_serial() {
  std::lock_guard lock(state().mutex);
  return state().last_serial;
}

plumo_receiver_callbacks callbacks_of(int serial) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto found = s.live.find(serial);
  return found == s.live.end() ? plumo_receiver_callbacks{} : found->second;
}

}  // namespace fake_receiver

using fake_receiver::record;
using fake_receiver::state;

extern "C" {

plumo_receiver* plumo_receiver_create(const char* ice_servers_json) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // The chosen outcome holds for one creation only; the exchange puts it back to succeed even when
  // this call fails.
  auto outcome = std::exchange(s.next_create, fake_receiver::State::NextCreate::succeed);
  // Recorded before the outcome is acted on, so a failed creation still leaves its line but uses
  // up no serial.
  s.calls.push_back(std::string("create ") + ice_servers_json);
  if (outcome == fake_receiver::State::NextCreate::fail) return nullptr;
  // Unwinding releases the lock, so the fake stays usable after the throw.
  if (outcome == fake_receiver::State::NextCreate::throw_exception) throw std::runtime_error("receiver fault");
  int serial = ++s.last_serial;
  s.live[serial] = plumo_receiver_callbacks{};
  return reinterpret_cast<plumo_receiver*>(static_cast<intptr_t>(serial));
}

void plumo_receiver_set_callbacks(plumo_receiver* receiver, const plumo_receiver_callbacks* callbacks) {
  // Must come before the lock below, since record() locks the same mutex.
  record(receiver, "set_callbacks");
  auto& s = state();
  std::lock_guard lock(s.mutex);
  auto found = s.live.find(fake_receiver::serial_of(receiver));
  if (found == s.live.end()) return;
  auto& installed = found->second;
  // A null member keeps the callback installed earlier, while user_data is replaced on each call.
  if (callbacks->on_local_description) installed.on_local_description = callbacks->on_local_description;
  if (callbacks->on_ice_candidate) installed.on_ice_candidate = callbacks->on_ice_candidate;
  if (callbacks->on_connection_state) installed.on_connection_state = callbacks->on_connection_state;
  if (callbacks->on_track) installed.on_track = callbacks->on_track;
  installed.user_data = callbacks->user_data;
}

void plumo_receiver_create_offer(plumo_receiver* receiver) { record(receiver, "create_offer"); }

void plumo_receiver_set_remote_description(plumo_receiver* receiver, const char* sdp, const char* type) {
  record(receiver, "set_remote_description", std::string(sdp) + " " + type);
}

void plumo_receiver_add_ice_candidate(plumo_receiver* receiver, const char* candidate, const char* mid,
                                      int32_t mline_index) {
  record(receiver, "add_ice_candidate", std::string(candidate) + " mid=" + mid + " " + std::to_string(mline_index));
}

void plumo_receiver_attach_to_window(plumo_receiver* receiver, void* window) {
  record(receiver, "attach_to_window", std::to_string(reinterpret_cast<uintptr_t>(window)));
}

void plumo_receiver_set_rotation(plumo_receiver* receiver, int32_t degrees) {
  record(receiver, "set_rotation", std::to_string(degrees));
}

void plumo_receiver_set_frame(plumo_receiver* receiver, double x, double y, double width, double height) {
  record(receiver, "set_frame",
         std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height));
}

void plumo_receiver_clear_frame(plumo_receiver* receiver) { record(receiver, "clear_frame"); }

void plumo_receiver_read_statistics(plumo_receiver* receiver, plumo_receiver_statistics_callback on_statistics,
                                    void* user_data) {
  record(receiver, "read_statistics");
  // Answers before returning, on the caller's thread and with the fake's lock already released, so
  // the callback may call back into the fake.
  on_statistics("{\"framesDecoded\":1}", user_data);
}

void plumo_receiver_destroy(plumo_receiver* receiver) {
  // Recorded before the erase; the other way round, the line would end in "(not live)".
  record(receiver, "destroy");
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.live.erase(fake_receiver::serial_of(receiver));
}

}  // extern "C"
