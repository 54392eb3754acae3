// A receiver on the real GStreamer stack against a GStreamer sending peer on
// loopback: it must connect, report both tracks, decode frames into its layer
// and log real jitter-buffer figures, for each video codec a phone may send.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <regex>
#include <set>
#include <thread>

#include "log_capture.h"
#include "loopback_sender.h"
#include "manual_main_queue.h"
#include "receiver/plumo_receiver.h"
#include "receiver/sdk/gst/gst_peer_connection_factory.h"
#include "recording_video_layer.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;

template <typename Condition>
bool wait_until(Condition condition, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

struct Observed {
  std::mutex mutex;
  std::vector<std::string> states;
  std::set<std::string> track_kinds;
  bool has_state(const std::string &state) {
    std::lock_guard lock(mutex);
    return std::find(states.begin(), states.end(), state) != states.end();
  }
  size_t kind_count() {
    std::lock_guard lock(mutex);
    return track_kinds.size();
  }
};

// audioJB and videoJB of a latency line; nullopt for other lines.
std::optional<std::pair<double, double>> jitter_buffer_delays(const std::string &line) {
  static const std::regex pattern(R"(audioJB=(-?[0-9.]+)ms videoJB=(-?[0-9.]+)ms)");
  std::smatch match;
  if (!std::regex_search(line, match, pattern)) return std::nullopt;
  return std::make_pair(std::stod(match[1]), std::stod(match[2]));
}

class LoopbackIntegration : public ::testing::TestWithParam<SentVideoCodec> {};

TEST_P(LoopbackIntegration, ConnectsReportsTracksDecodesAndMeasuresTheJitterBuffers) {
  setenv("PLUMO_DEV_ICE_LOOPBACK", "1", 1);
  LogCapture log;
  Observed observed;
  auto layer = std::make_shared<RecordingVideoLayer>();
  auto receiver = PlumoReceiver::create(
      {}, PlumoReceiver::Environment{[] { return std::make_unique<gst::GstPeerConnectionFactory>(); },
                                     std::make_shared<ManualMainQueue>(), [layer] { return layer; }});
  LoopbackSender sender(
      GetParam(), [&](const std::string &answer) { receiver->set_remote_description(answer, "answer", nullptr); },
      [&](int mline, const std::string &candidate) {
        receiver->add_ice_candidate(candidate, std::nullopt, mline, nullptr);
      });
  receiver->set_on_local_description([&](const std::string &sdp, const std::string &type) {
    EXPECT_EQ(type, "offer");
    sender.answer_offer(sdp);
  });
  receiver->set_on_ice_candidate([&](const std::string &candidate, const std::optional<std::string> &, int32_t mline) {
    sender.add_candidate(mline, candidate);
  });
  receiver->set_on_connection_state_change([&](const std::string &state) {
    std::lock_guard lock(observed.mutex);
    observed.states.push_back(state);
  });
  receiver->set_on_track([&](const std::string &kind) {
    std::lock_guard lock(observed.mutex);
    observed.track_kinds.insert(kind);
  });
  receiver->attach_to_view(nullptr);
  receiver->create_offer();

  // webrtcbin may go from checking straight to completed; both mean the
  // media path is up.
  EXPECT_TRUE(wait_until([&] { return observed.has_state("connected") || observed.has_state("completed"); }, 20s));
  EXPECT_TRUE(wait_until([&] { return observed.kind_count() == 2; }, 20s));
  EXPECT_TRUE(wait_until([&] { return layer->decoded_frames() >= 30; }, 20s));
  EXPECT_EQ(layer->last_size(), std::make_pair(320, 240));

  // Both jitter buffers have let media through by now; their delays must be
  // measured figures, not the "unknown" -1.
  std::optional<std::pair<double, double>> delays;
  EXPECT_TRUE(wait_until(
      [&] {
        receiver->log_stats();
        std::this_thread::sleep_for(200ms);
        for (const auto &line : log.starting_with("[PlumoReceiver][latency] audioJB=")) {
          delays = jitter_buffer_delays(line);
        }
        return delays && delays->first >= 0 && delays->second >= 0;
      },
      10s));
  ASSERT_TRUE(delays);
  // Averages since the start, start-up included; seconds of delay would mean
  // media piling up in the buffer. The bound leaves room for a loaded machine
  // (a run with both cores busy averaged just over one second).
  EXPECT_LT(delays->first, 3000);
  EXPECT_LT(delays->second, 3000);

  receiver->destroy();
  if (HasFailure()) {
    for (const auto &line : log.lines()) std::cerr << line << "\n";
  }
  std::lock_guard lock(observed.mutex);
  EXPECT_EQ(observed.track_kinds, (std::set<std::string>{"audio", "video"}));
}

INSTANTIATE_TEST_SUITE_P(VideoCodecs, LoopbackIntegration,
                         ::testing::Values(SentVideoCodec::kH264, SentVideoCodec::kVp8),
                         [](const auto &info) { return info.param == SentVideoCodec::kH264 ? "H264" : "VP8"; });

}  // namespace
}  // namespace plumo::testing
