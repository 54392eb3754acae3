// A fake of the WebRTC seam for tests of the receiver logic: it records every
// call, keeps completions for the test to answer, and lets the test play the
// stack's events. Teardown steps land in a shared event list so that their
// order can be checked.
#ifndef PLUMO_TESTS_RECEIVER_FAKE_PEER_CONNECTION_H
#define PLUMO_TESTS_RECEIVER_FAKE_PEER_CONNECTION_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "receiver/sdk/peer_connection.h"

namespace plumo::testing {

using EventList = std::shared_ptr<std::vector<std::string>>;

class FakeVideoTrack final : public sdk::VideoTrack {
 public:
  explicit FakeVideoTrack(EventList events) : events_(std::move(events)) {}
  std::string kind() const override { return sdk::kVideoKind; }
  std::string track_id() const override { return "camera"; }
  void add_renderer(std::weak_ptr<sdk::VideoRenderer> renderer) override {
    events_->push_back("add renderer");
    renderer_ = std::move(renderer);
  }
  void remove_renderer(const sdk::VideoRenderer *) override {
    events_->push_back("remove renderer");
    renderer_.reset();
  }
  std::shared_ptr<sdk::VideoRenderer> renderer() const { return renderer_.lock(); }

 private:
  EventList events_;
  std::weak_ptr<sdk::VideoRenderer> renderer_;
};

class FakeAudioTrack final : public sdk::MediaStreamTrack {
 public:
  std::string kind() const override { return sdk::kAudioKind; }
  std::string track_id() const override { return "microphone"; }
};

class FakeRtpReceiver final : public sdk::RtpReceiver {
 public:
  explicit FakeRtpReceiver(std::shared_ptr<sdk::MediaStreamTrack> track) : track_(std::move(track)) {}
  std::shared_ptr<sdk::MediaStreamTrack> track() const override { return track_; }

 private:
  std::shared_ptr<sdk::MediaStreamTrack> track_;
};

// A 2x2 I420 picture.
class FakeVideoFrame final : public sdk::VideoFrame {
 public:
  explicit FakeVideoFrame(std::optional<int64_t> timestamp_ns = std::nullopt) : timestamp_ns_(timestamp_ns) {}
  int width() const override { return 2; }
  int height() const override { return 2; }
  std::optional<int64_t> timestamp_ns() const override { return timestamp_ns_; }
  std::shared_ptr<const sdk::I420Buffer> to_i420() const override { return nullptr; }

 private:
  std::optional<int64_t> timestamp_ns_;
};

class FakePeerConnection final : public sdk::PeerConnection {
 public:
  struct Transceiver {
    sdk::MediaType type;
    sdk::TransceiverDirection direction;
  };

  explicit FakePeerConnection(EventList events) : events_(std::move(events)) {}

  void add_transceiver(sdk::MediaType type, sdk::TransceiverDirection direction) override {
    transceivers.push_back({type, direction});
  }
  void create_offer(const sdk::OfferOptions &options, sdk::SessionDescriptionCompletion completion) override {
    offer_options.push_back(options);
    offer_completions.push_back(std::move(completion));
  }
  void set_local_description(const sdk::SessionDescription &description, sdk::Completion completion) override {
    local_descriptions.push_back(description);
    local_completions.push_back(std::move(completion));
  }
  void set_remote_description(const sdk::SessionDescription &description, sdk::Completion completion) override {
    remote_descriptions.push_back(description);
    remote_completions.push_back(std::move(completion));
  }
  void add_ice_candidate(const sdk::IceCandidate &candidate, sdk::Completion completion) override {
    candidates.push_back(candidate);
    candidate_completions.push_back(std::move(completion));
  }
  sdk::IceConnectionState ice_connection_state() const override { return ice_state; }
  void get_stats(sdk::StatsCompletion completion) override { stats_completions.push_back(std::move(completion)); }
  sdk::MediaCounters media_counters() const override { return counters; }
  void request_key_frame() override { ++key_frame_requests; }
  void report_video_presented(int64_t timestamp_ns, int64_t presented_at_ns) override {
    std::lock_guard lock(mutex_);
    presented_.emplace_back(timestamp_ns, presented_at_ns);
  }
  std::vector<std::pair<int64_t, int64_t>> presented() const {
    std::lock_guard lock(mutex_);
    return presented_;
  }
  void close() override { events_->push_back("close"); }

  sdk::IceConnectionState ice_state = sdk::IceConnectionState::kNew;
  sdk::MediaCounters counters;
  int key_frame_requests = 0;
  std::vector<Transceiver> transceivers;
  std::vector<sdk::OfferOptions> offer_options;
  std::vector<sdk::SessionDescriptionCompletion> offer_completions;
  std::vector<sdk::SessionDescription> local_descriptions;
  std::vector<sdk::Completion> local_completions;
  std::vector<sdk::SessionDescription> remote_descriptions;
  std::vector<sdk::Completion> remote_completions;
  std::vector<sdk::IceCandidate> candidates;
  std::vector<sdk::Completion> candidate_completions;
  std::vector<sdk::StatsCompletion> stats_completions;

 private:
  EventList events_;
  mutable std::mutex mutex_;
  std::vector<std::pair<int64_t, int64_t>> presented_;  // guarded by mutex_
};

// Hands out one prepared connection (or none, when `connection` is null).
class FakePeerConnectionFactory final : public sdk::PeerConnectionFactory {
 public:
  FakePeerConnectionFactory(std::shared_ptr<FakePeerConnection> connection, EventList events,
                            std::vector<sdk::Configuration> *configurations)
      : connection_(std::move(connection)), events_(std::move(events)), configurations_(configurations) {}
  ~FakePeerConnectionFactory() override { events_->push_back("factory released"); }

  std::shared_ptr<sdk::PeerConnection> create_peer_connection(const sdk::Configuration &configuration,
                                                              std::weak_ptr<sdk::PeerConnectionObserver>) override {
    configurations_->push_back(configuration);
    return connection_;
  }

 private:
  std::shared_ptr<FakePeerConnection> connection_;
  EventList events_;
  std::vector<sdk::Configuration> *configurations_;
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_FAKE_PEER_CONNECTION_H
