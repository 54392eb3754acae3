// One receiver on the real GStreamer stack wired to a LoopbackSender on
// loopback, with what the receiver reported recorded for the test: its
// connection states and track kinds. The main queue is a manual one; a test
// that needs the receiver's timers runs them with run_media_checks().
#ifndef PLUMO_TESTS_RECEIVER_LOOPBACK_SESSION_H
#define PLUMO_TESTS_RECEIVER_LOOPBACK_SESSION_H

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "loopback_sender.h"
#include "manual_main_queue.h"
#include "receiver/plumo_receiver.h"
#include "recording_video_layer.h"

namespace plumo::testing {

// Polls `condition` every 20 ms until it holds or `timeout` has passed.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class LoopbackSession {
 public:
  // Builds both ends and starts the offer; the connection follows by itself.
  explicit LoopbackSession(SentVideoCodec codec);
  ~LoopbackSession();

  bool has_state(const std::string &state) const;
  std::vector<std::string> states() const;
  std::set<std::string> track_kinds() const;
  // Runs what the receiver posted and ticks its media watchdog.
  void run_media_checks();

  std::shared_ptr<RecordingVideoLayer> layer = std::make_shared<RecordingVideoLayer>();
  std::shared_ptr<ManualMainQueue> main_queue = std::make_shared<ManualMainQueue>();
  std::shared_ptr<PlumoReceiver> receiver;
  std::unique_ptr<LoopbackSender> sender;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> states_;
  std::set<std::string> track_kinds_;
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_LOOPBACK_SESSION_H
