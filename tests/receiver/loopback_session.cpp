/*
 * Joins the two ends of a call inside one process by passing each end's signalling straight to the
 * other. The receiver's offer goes to the sender, whose answer comes back as the remote
 * description, and candidates cross in both directions. What the receiver reports on the way is
 * kept under one mutex, which the readers take too.
 */
#include "loopback_session.h"

#include <algorithm>

#include "receiver/sdk/gst/session/gst_peer_connection_factory.h"
#include "receiver/teardown_worker.h"

namespace plumo::testing {

LoopbackSession::LoopbackSession(SentVideoCodec codec) {
  receiver = PlumoReceiver::create(
      {}, PlumoReceiver::Environment{.make_factory = [] { return std::make_unique<gst::GstPeerConnectionFactory>(); },
                                     .main_queue = main_queue,
                                     .make_video_layer = [layer = layer] { return layer; },
                                     .now = nullptr,
                                     .gather_on_loopback = true,
                                     .tear_down = nullptr});
  sender = std::make_unique<LoopbackSender>(
      codec, [this](const std::string &answer) { receiver->set_remote_description(answer, "answer", nullptr); },
      [this](int mline, const std::string &candidate) {
        // The sender names a candidate's media section by index alone, so no mid is passed.
        receiver->add_ice_candidate(candidate, std::nullopt, mline, nullptr);
      });
  receiver->set_on_local_description(
      [this](const std::string &sdp, const std::string &) { sender->answer_offer(sdp); });
  receiver->set_on_ice_candidate([this](const std::string &candidate, const std::optional<std::string> &,
                                        int32_t mline) { sender->add_candidate(mline, candidate); });
  receiver->set_on_connection_state_change([this](const std::string &state) {
    std::lock_guard lock(mutex_);
    states_.push_back(state);
  });
  receiver->set_on_track([this](const std::string &kind) {
    std::lock_guard lock(mutex_);
    track_kinds_.insert(kind);
  });
  receiver->attach_to_stage(std::make_shared<VideoStage>());
  // Comes last: the offer returns through the local description handler, which calls the sender,
  // so both must be in place by now.
  receiver->create_offer();
}

// The receiver goes first: its handlers call into the sender. Its pipeline
// stops on the teardown thread; the session ends once that stop is done, so
// that no test (and no process exit, where LeakSanitizer stops every thread to
// scan it) overlaps a pipeline still going down.
LoopbackSession::~LoopbackSession() {
  receiver->destroy();
  sender.reset();
  TeardownWorker::instance().wait_until_idle();
}

// Searches the whole history, so a state that was reported and then left still counts.
bool LoopbackSession::has_state(const std::string &state) const {
  std::lock_guard lock(mutex_);
  return std::find(states_.begin(), states_.end(), state) != states_.end();
}

std::vector<std::string> LoopbackSession::states() const {
  std::lock_guard lock(mutex_);
  return states_;
}

std::set<std::string> LoopbackSession::track_kinds() const {
  std::lock_guard lock(mutex_);
  return track_kinds_;
}

void LoopbackSession::run_media_checks() {
  // Posted work goes first, so a timer it stops is skipped below. What a tick posts waits for the
  // next call.
  main_queue->run_posted();
  // timers() returns a copy, so a tick may start timers without disturbing this loop.
  for (const auto &timer : main_queue->timers()) {
    if (timer->interval == std::chrono::milliseconds(250) && !timer->stopped) timer->tick();
  }
}

}  // namespace plumo::testing
