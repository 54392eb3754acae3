// Receivers call back on their own threads and may still be inside a
// callback after plumo_receiver_destroy has returned. Here several threads
// keep firing callbacks of whatever receivers exist (reading the callback
// record, pausing, then calling it, so calls straddle the destroy) while the
// main thread destroys and re-creates receivers. Under ThreadSanitizer and
// AddressSanitizer this shows that no context is used after it is freed; in
// any build it shows that every event carries its own receiver's role and
// that every context is freed in the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "host/receivers/receiver_commands.h"
#include "tests/host/receivers/fake_receiver.h"
#include "tests/host/receivers/receiver_test_support.h"

namespace plumo::testing {
namespace {

// Checks that each event of receiver #N is named for the role #N was created for.
class RoleCheckingEmitter : public EventEmitter {
 public:
  void created(int serial, const std::string& role) {
    std::lock_guard lock(mutex_);
    role_of_[serial] = role;
  }
  void emit(const std::string& event, const nlohmann::ordered_json& payload) override {
    int serial = std::stoi(payload.at("state").get<std::string>());
    std::lock_guard lock(mutex_);
    ++emitted_;
    if (event != "native-webrtc:" + role_of_.at(serial) + ":connection-state") ++misrouted_;
  }
  int emitted() {
    std::lock_guard lock(mutex_);
    return emitted_;
  }
  int misrouted() {
    std::lock_guard lock(mutex_);
    return misrouted_;
  }

 private:
  std::mutex mutex_;
  std::map<int, std::string> role_of_;
  int emitted_ = 0, misrouted_ = 0;
};

TEST(CallbackLifetime, CallbacksRacingDestroyNeverUseAFreedContext) {
  constexpr int kCycles = 1000;
  constexpr int kFiringThreads = 4;
  constexpr int kMinEvents = 100;
  fake_receiver::reset();
  auto emitter = std::make_shared<RoleCheckingEmitter>();
  CommandDispatcher dispatcher;
  add_receiver_commands(dispatcher, std::make_shared<ReceiverRegistry>(emitter, [](const std::string&) {}),
                        [](const std::string&) {});
  auto invoke = [&](const std::string& name, nlohmann::json args) {
    EXPECT_TRUE(dispatcher.dispatch({name, std::move(args)}).ok);
  };

  std::atomic<int> newest_serial{0};
  std::atomic<bool> done{false};
  std::vector<std::thread> firing;
  for (int t = 0; t < kFiringThreads; ++t) {
    firing.emplace_back([&, t] {
      for (unsigned round = t; !done.load(); ++round) {
        int serial = newest_serial.load() - static_cast<int>(round % 3);  // the newest receivers, live or just gone
        if (serial <= 0) continue;
        plumo_receiver_callbacks callbacks = fake_receiver::callbacks_of(serial);
        if (callbacks.on_connection_state == nullptr) continue;
        std::this_thread::yield();
        callbacks.on_connection_state(std::to_string(serial).c_str(), callbacks.user_data);
      }
    });
  }

  // On a busy machine the firing threads may barely run during the first
  // cycles: go on until callbacks have been seen, within a deadline.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  const auto keep_cycling = [&](int cycle) {
    if (cycle < kCycles) return true;
    return emitter->emitted() < kMinEvents && std::chrono::steady_clock::now() < deadline;
  };
  for (int cycle = 0; keep_cycling(cycle); ++cycle) {
    std::string role = cycle % 2 ? "secondary" : "primary";
    invoke("create_peer_connection", {{"role", role}, {"iceServersJson", "[]"}});
    emitter->created(fake_receiver::last_serial(), role);
    newest_serial.store(fake_receiver::last_serial());
    std::this_thread::yield();
    if (cycle % 3 == 0) invoke("destroy_peer_connection", {{"role", role}});
  }
  invoke("destroy_peer_connection", {{"role", "primary"}});
  invoke("destroy_peer_connection", {{"role", "secondary"}});
  done = true;
  for (auto& thread : firing) thread.join();

  EXPECT_GE(emitter->emitted(), kMinEvents);
  EXPECT_EQ(emitter->misrouted(), 0);
  // Only the test and the registry still hold the emitter: every context is gone.
  EXPECT_EQ(emitter.use_count(), 2);
}

}  // namespace
}  // namespace plumo::testing
