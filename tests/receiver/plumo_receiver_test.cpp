// The receiver's logic on a fake of the WebRTC seam: offer/answer and
// candidates, the state texts, tracks and frames, the statistics timer,
// attach with pending geometry, and teardown.
#include "receiver/plumo_receiver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fake_peer_connection.h"
#include "log_capture.h"
#include "manual_main_queue.h"
#include "recording_video_layer.h"

namespace plumo::testing {
namespace {

using ::testing::ElementsAre;

// Appends a line to the event list when the handler holding it is released.
struct ReleaseMark {
  // The list is shared with the fixture and the destructor uses it without a null check, so a mark
  // must be built with a real list. Declaring a destructor also leaves the struct without an
  // implicit move: make_shared from a temporary ReleaseMark copies both fields, and the dying
  // temporary writes one early line of its own.
  EventList events;
  std::string name;
  ~ReleaseMark() { events->push_back(name + " handler released"); }
};

// Builds a real receiver on fakes that share one event list, so that the order of calls across the
// connection, factory, timers and layer can be compared. Tests play the stack's part themselves:
// they call the receiver's delegate methods directly and run the completions that the fake
// connection has kept.
class ReceiverTest : public ::testing::Test {
 protected:
  // `deferred_teardown`: destroy hands the connection's close to
  // teardown_jobs instead of running it at once.
  explicit ReceiverTest(bool with_connection = true, bool deferred_teardown = false) {
    // The members' default initialisers have already run here, so events exists. With false the
    // pointer stays null and the factory is handed no connection at all.
    if (with_connection) connection = std::make_shared<FakePeerConnection>(events);
    // Captures the shared list by value, not the fixture, so the callback stays valid for as long
    // as the queue holds it.
    main_queue->set_on_timer_stopped([events = events] { events->push_back("timer stopped"); });
    receiver = PlumoReceiver::create(
        {sdk::IceServer{{"stun:stun.example.org:3478"}, {}, {}},
         sdk::IceServer{{"turn:turn.example.org"}, "user", "secret"}},
        PlumoReceiver::Environment{
            [this] { return std::make_unique<FakePeerConnectionFactory>(connection, events, &configurations); },
            main_queue,
            [this] {
              // Counting the calls as well as keeping the newest layer lets a test tell a reused
              // layer from a second one, and check that none was made while layer is still null.
              ++layers_made;
              layer = std::make_shared<RecordingVideoLayer>(
                  [events = events](const std::string &call) { events->push_back("layer " + call); });
              return layer;
            },
            [this] { return clock; }, false,
            deferred_teardown ? [this](std::function<void()> job) { teardown_jobs.push_back(std::move(job)); }
                              : std::function<void(std::function<void()>)>()});
  }

  // Moves the watchdog's clock and lets its timer look at the counts.
  // Every media packet counts on the transport too.
  void check_media_at(int ms, uint64_t packets, uint64_t video_packets) {
    // The receiver reads time through the lambda that returns clock, so clock and counters must
    // both be set before the tick that looks at them. The counts are running totals, not
    // increments: 100 followed by 100 means silence, 100 followed by 101 means one new packet.
    clock = MediaWatchdog::TimePoint{} + std::chrono::milliseconds(ms);
    connection->counters = sdk::MediaCounters{packets, video_packets, packets};
    // The 250 ms timer exists only after a connected state has been reported and the posted work
    // has run. Before that the lookup returns null, so each caller does those two steps first.
    timer_every(std::chrono::milliseconds(250))->tick();
  }

  // Tells the receiver's timers apart by interval and returns the first match, or null when there
  // is none. Handing out a shared pointer lets a test tick a timer even after the receiver has
  // stopped it.
  std::shared_ptr<ManualMainQueue::Timer> timer_every(std::chrono::milliseconds interval) {
    for (const auto &timer : main_queue->timers()) {
      if (timer->interval == interval) return timer;
    }
    return nullptr;
  }

  void complete_offer_and_local_description() {
    connection->offer_completions.at(0)(sdk::SessionDescription{sdk::SdpType::kOffer, "v=0 offer"}, std::nullopt);
    connection->local_completions.at(0)(std::nullopt);
  }

  // Delivers a track the way the stack would. The receiver puts its renderer on the track, and
  // tests fetch that through renderer() to push frames in by hand.
  std::shared_ptr<FakeVideoTrack> add_video_track() {
    auto track = std::make_shared<FakeVideoTrack>(events);
    receiver->on_track_added(std::make_shared<FakeRtpReceiver>(track));
    return track;
  }

  LogCapture log;
  EventList events = std::make_shared<std::vector<std::string>>();
  std::vector<sdk::Configuration> configurations;
  std::shared_ptr<FakePeerConnection> connection;
  std::shared_ptr<ManualMainQueue> main_queue = std::make_shared<ManualMainQueue>();
  std::shared_ptr<RecordingVideoLayer> layer;
  int layers_made = 0;
  // Starts at the clock's epoch, which check_media_at also counts from, so 0 ms there equals the
  // initial value.
  MediaWatchdog::TimePoint clock;
  std::vector<std::function<void()>> teardown_jobs;
  // Declared last so that it is destroyed first: the receiver's callbacks capture the fixture, and
  // its teardown still writes to events and may append to teardown_jobs.
  std::shared_ptr<PlumoReceiver> receiver;
};

TEST_F(ReceiverTest, IsBuiltReceiveOnlyVideoThenAudioWithLowLatencyAudioSettings) {
  // Asserted rather than expected, because the lines below index into the vector.
  ASSERT_EQ(configurations.size(), 1u);
  const auto &configuration = configurations[0];
  EXPECT_EQ(configuration.ice_servers.size(), 2u);
  EXPECT_EQ(configuration.ice_servers[1].username, "user");
  EXPECT_EQ(configuration.sdp_semantics, sdk::SdpSemantics::kUnifiedPlan);
  EXPECT_EQ(configuration.continual_gathering_policy, sdk::ContinualGatheringPolicy::kGatherContinually);
  EXPECT_TRUE(configuration.audio_jitter_buffer_fast_accelerate);
  EXPECT_EQ(configuration.audio_jitter_buffer_max_packets, 30);
  EXPECT_EQ(configuration.audio_jitter_buffer_max_delay_ms, 80);
  EXPECT_FALSE(configuration.gather_on_loopback);
  // The order matters as well as the count: a new offer lists its media sections in the order in
  // which the transceivers were added, so video comes first.
  ASSERT_EQ(connection->transceivers.size(), 2u);
  EXPECT_EQ(connection->transceivers[0].type, sdk::MediaType::kVideo);
  EXPECT_EQ(connection->transceivers[1].type, sdk::MediaType::kAudio);
  for (const auto &transceiver : connection->transceivers) {
    EXPECT_EQ(transceiver.direction, sdk::TransceiverDirection::kRecvOnly);
  }
  EXPECT_EQ(log.count("[PlumoReceiver] Created with 2 ICE servers"), 1);
}

TEST_F(ReceiverTest, OfferIsSetLocallyThenHandedToTheHost) {
  std::vector<std::pair<std::string, std::string>> offers;
  receiver->set_on_local_description(
      [&](const std::string &sdp, const std::string &type) { offers.emplace_back(sdp, type); });
  receiver->create_offer();
  ASSERT_EQ(connection->offer_options.size(), 1u);
  EXPECT_TRUE(connection->offer_options[0].offer_to_receive_video);
  EXPECT_TRUE(connection->offer_options[0].offer_to_receive_audio);
  // The fake holds each completion until the test runs it, so the state between two asynchronous
  // steps can be examined. A description with no error stands for success.
  connection->offer_completions[0](sdk::SessionDescription{sdk::SdpType::kOffer, "v=0 offer"}, std::nullopt);
  ASSERT_EQ(connection->local_descriptions.size(), 1u);
  EXPECT_EQ(connection->local_descriptions[0].sdp, "v=0 offer");
  EXPECT_TRUE(offers.empty()) << "the host hears of the offer only once it is the local description";
  connection->local_completions[0](std::nullopt);
  EXPECT_THAT(offers, ElementsAre(std::make_pair(std::string("v=0 offer"), std::string("offer"))));
  EXPECT_EQ(log.count("[PlumoReceiver] Local SDP offer created"), 1);
}

TEST_F(ReceiverTest, FailedOfferStepsAreLoggedAndReachNobody) {
  int offers = 0;
  receiver->set_on_local_description([&](const std::string &, const std::string &) { ++offers; });
  receiver->create_offer();
  // A missing description together with an error must end the chain here: no local description is
  // set, so nothing is added to local_completions either.
  connection->offer_completions[0](std::nullopt, sdk::Error{"sdk", 3, "no codecs"});
  EXPECT_TRUE(connection->local_descriptions.empty());
  EXPECT_EQ(log.count("[PlumoReceiver] createOffer failed: no codecs"), 1);

  receiver->create_offer();
  // This is the second offer request, hence index 1. The first one failed before it reached the
  // local description step, so the matching local completion below is still index 0.
  connection->offer_completions[1](sdk::SessionDescription{sdk::SdpType::kOffer, "v=0"}, std::nullopt);
  connection->local_completions[0](sdk::Error{"sdk", 4, "bad state"});
  EXPECT_EQ(log.count("[PlumoReceiver] setLocalDescription failed: bad state"), 1);
  EXPECT_EQ(offers, 0);
}

TEST_F(ReceiverTest, OfferCompletionArrivingAfterDestroyDoesNothing) {
  int offers = 0;
  receiver->set_on_local_description([&](const std::string &, const std::string &) { ++offers; });
  receiver->create_offer();
  receiver->destroy();
  // The fixture keeps the connection and its stored completions alive past destroy, which makes it
  // possible to deliver a late success. It must neither set a local description nor call the
  // handler.
  connection->offer_completions[0](sdk::SessionDescription{sdk::SdpType::kOffer, "v=0"}, std::nullopt);
  EXPECT_TRUE(connection->local_descriptions.empty());
  EXPECT_EQ(offers, 0);
}

TEST_F(ReceiverTest, RemoteDescriptionTypeTextsMapToSdpTypes) {
  // Text that is not one of the three known types falls back to an answer. Both "rollback" and the
  // empty text pin that fallback, so a new mapping for either one has to change this table.
  const std::vector<std::pair<std::string, sdk::SdpType>> cases = {{"offer", sdk::SdpType::kOffer},
                                                                   {"pranswer", sdk::SdpType::kProvisionalAnswer},
                                                                   {"answer", sdk::SdpType::kAnswer},
                                                                   {"rollback", sdk::SdpType::kAnswer},
                                                                   {"", sdk::SdpType::kAnswer}};
  for (size_t i = 0; i < cases.size(); ++i) {
    // A null completion is accepted, since the caller may not care about the result.
    receiver->set_remote_description("v=0 " + cases[i].first, cases[i].first, nullptr);
    ASSERT_EQ(connection->remote_descriptions.size(), i + 1);
    EXPECT_EQ(connection->remote_descriptions[i].type, cases[i].second) << "type text \"" << cases[i].first << "\"";
    EXPECT_EQ(connection->remote_descriptions[i].sdp, "v=0 " + cases[i].first);
  }
}

TEST_F(ReceiverTest, RemoteDescriptionResultIsLoggedAndPassedOn) {
  std::vector<sdk::MaybeError> results;
  auto record = [&](const sdk::MaybeError &error) { results.push_back(error); };
  receiver->set_remote_description("v=0", "answer", record);
  // Both requests are outstanding before either completes, so each result has to travel with its
  // own completion. The first gives an empty error and the second the "wrong m-lines" one.
  receiver->set_remote_description("v=0", "answer", record);
  connection->remote_completions[0](std::nullopt);
  connection->remote_completions[1](sdk::Error{"sdk", 2, "wrong m-lines"});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0]);
  ASSERT_TRUE(results[1]);
  EXPECT_EQ(results[1]->description, "wrong m-lines");
  EXPECT_EQ(log.count("[PlumoReceiver] Remote SDP set successfully"), 1);
  EXPECT_EQ(log.count("[PlumoReceiver] setRemoteDescription failed: wrong m-lines"), 1);
}

TEST_F(ReceiverTest, ARefusedDescriptionOrOfferReportsTheConnectionFailed) {
  // Each entry pairs the log line expected with the steps that provoke it. The steps use back()
  // because all cases share one connection, where completions of earlier cases remain in the
  // lists.
  const std::vector<std::pair<std::string, std::function<void()>>> refusals = {
      {"[PlumoReceiver] setRemoteDescription failed: not SDP",
       [this] {
         // The null completion matters here: the refusal must still be logged and reported through
         // the connection state when nobody waits for the result.
         receiver->set_remote_description("hello", "answer", nullptr);
         connection->remote_completions.back()(sdk::Error{"sdk", 1, "not SDP"});
       }},
      {"[PlumoReceiver] createOffer failed: no codecs",
       [this] {
         receiver->create_offer();
         connection->offer_completions.back()(std::nullopt, sdk::Error{"sdk", 3, "no codecs"});
       }},
      {"[PlumoReceiver] setLocalDescription failed: bad state",
       [this] {
         receiver->create_offer();
         connection->offer_completions.back()(sdk::SessionDescription{sdk::SdpType::kOffer, "v=0"}, std::nullopt);
         connection->local_completions.back()(sdk::Error{"sdk", 4, "bad state"});
       }},
  };
  for (const auto &[failure_line, refuse] : refusals) {
    std::vector<std::string> reported;
    // A fresh list and handler for each case prove that every refusal reports "failed" itself. The
    // same receiver serves all three, so the report must not be given just once per receiver.
    receiver->set_on_connection_state_change([&](const std::string &state) { reported.push_back(state); });
    refuse();
    EXPECT_THAT(reported, ElementsAre("failed")) << failure_line;
    EXPECT_EQ(log.count(failure_line), 1);
  }
  EXPECT_EQ(log.count("[PlumoReceiver] The session cannot go on; reporting the connection as failed"), 3);

  // This request is made before destroy and refused after it, so the completion is already under
  // way when the receiver goes. The count staying at three shows that the late refusal is not
  // treated as a session failure.
  receiver->set_remote_description("v=0", "answer", nullptr);
  receiver->destroy();
  connection->remote_completions.back()(sdk::Error{"sdk", 1, "closed"});
  EXPECT_EQ(log.count("[PlumoReceiver] The session cannot go on; reporting the connection as failed"), 3)
      << "a refusal after destroy ends nothing more";
}

TEST_F(ReceiverTest, MediaWatchdogReportsASilentPhoneAndItsReturn) {
  std::vector<std::string> reported;
  receiver->set_on_connection_state_change([&](const std::string &state) { reported.push_back(state); });
  // The state is set in two places on purpose: connection_state() reads it from the connection,
  // while the handler is told through the delegate call.
  connection->ice_state = sdk::IceConnectionState::kConnected;
  receiver->on_ice_connection_change(sdk::IceConnectionState::kConnected);
  // The connected event only posts the request for the timers. Without running the queue there
  // would be no watchdog to tick.
  main_queue->run_posted();
  add_video_track()->renderer()->render_frame(FakeVideoFrame());

  // The first look sets the baseline of 100 packets at 0 ms. With the total unchanged, 1750 ms is
  // still tolerated, 2000 ms brings a key frame request and 3000 ms the disconnected report.
  check_media_at(0, 100, 60);
  check_media_at(1750, 100, 60);
  EXPECT_EQ(connection->key_frame_requests, 0);
  check_media_at(2000, 100, 60);
  EXPECT_EQ(connection->key_frame_requests, 1);
  EXPECT_EQ(log.count("[PlumoReceiver] No media for 2000 ms; requesting a key frame"), 1);
  check_media_at(3000, 100, 60);
  EXPECT_THAT(reported, ElementsAre("connected", "disconnected"));
  EXPECT_EQ(log.count("[PlumoReceiver] No media for 3000 ms; reporting the connection as disconnected"), 1);
  // The watchdog's verdict goes to the handler alone and does not overwrite the state text, so the
  // two can differ while media is silent.
  EXPECT_EQ(receiver->connection_state(), "connected") << "ICE itself still says connected";

  // One more packet, 101 after 100, is enough to end the silence. Its length is measured from the
  // last change at 0 ms, hence 7000 ms in the log and not the 4000 ms since the report.
  check_media_at(7000, 101, 61);
  EXPECT_THAT(reported, ElementsAre("connected", "disconnected", "connected"));
  EXPECT_EQ(log.count("[PlumoReceiver] Media resumed after 7000 ms; reporting the connection as connected"), 1);
  // Still one: the silence from 2000 ms onward did not ask again, and neither did the return of
  // media.
  EXPECT_EQ(connection->key_frame_requests, 1);
}

TEST_F(ReceiverTest, MediaWatchdogAsksForAKeyFrameWhenThePictureFreezes) {
  connection->ice_state = sdk::IceConnectionState::kConnected;
  receiver->on_ice_connection_change(sdk::IceConnectionState::kConnected);
  main_queue->run_posted();
  // Unlike the silent case, packets keep arriving here while no frame is decoded, so the watchdog
  // must judge frames separately from packets.
  auto renderer = add_video_track()->renderer();
  renderer->render_frame(FakeVideoFrame());
  check_media_at(0, 100, 60);
  // Totals grow on every look, from 100 and 60 at 0 ms to 1100 and 1060 at 1000 ms, so the silence
  // rule stays out of play. The only frame came before the first look, which makes the freeze 1000
  // ms long at the last step.
  for (int ms = 250; ms <= 1000; ms += 250) check_media_at(ms, 100 + ms, 60 + ms);
  EXPECT_EQ(connection->key_frame_requests, 1);
  EXPECT_EQ(log.count("[PlumoReceiver] No decoded frame for 1000 ms while video arrives; requesting a key frame"), 1);
  renderer->render_frame(FakeVideoFrame());
  // These looks end 750 ms after the new frame, below the 1000 ms limit. Extending the loop
  // without rendering more frames would reach a new freeze.
  for (int ms = 1250; ms <= 1750; ms += 250) check_media_at(ms, 100 + ms, 60 + ms);
  EXPECT_EQ(connection->key_frame_requests, 1) << "frames flow again";
}

TEST_F(ReceiverTest, RemoteCandidatesArePassedOnWithMidAndIndex) {
  std::vector<sdk::MaybeError> results;
  receiver->add_ice_candidate("candidate:1 1 udp 1 10.0.0.2 5000 typ host", "0", 0,
                              [&](const sdk::MaybeError &error) { results.push_back(error); });
  // A missing mid has to arrive as missing, not as an empty text; the line index then says which
  // media section is meant.
  receiver->add_ice_candidate("candidate:2", std::nullopt, 1,
                              [&](const sdk::MaybeError &error) { results.push_back(error); });
  ASSERT_EQ(connection->candidates.size(), 2u);
  EXPECT_EQ(connection->candidates[0].mid, "0");
  EXPECT_EQ(connection->candidates[1].mid, std::nullopt);
  EXPECT_EQ(connection->candidates[1].mline_index, 1);
  connection->candidate_completions[0](std::nullopt);
  connection->candidate_completions[1](sdk::Error{"sdk", 5, "unknown m-line"});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_FALSE(results[0]);
  EXPECT_TRUE(results[1]);
  EXPECT_EQ(log.count("[PlumoReceiver] addIceCandidate failed: unknown m-line"), 1);
}

TEST_F(ReceiverTest, LocalCandidatesReachTheHostWithTheirMid) {
  std::vector<std::tuple<std::string, std::optional<std::string>, int32_t>> candidates;
  receiver->set_on_ice_candidate([&](const std::string &candidate, const std::optional<std::string> &mid,
                                     int32_t index) { candidates.emplace_back(candidate, mid, index); });
  receiver->on_ice_candidate(sdk::IceCandidate{"candidate:1", "1", 1});
  EXPECT_THAT(candidates, ElementsAre(std::make_tuple(std::string("candidate:1"), std::optional<std::string>("1"), 1)));
  EXPECT_EQ(log.count("[PlumoReceiver] ICE candidate generated"), 1);
}

TEST_F(ReceiverTest, CallsAfterDestroyChangeNothing) {
  receiver->destroy();
  std::vector<sdk::MaybeError> remote, candidate;
  receiver->create_offer();
  // Nothing is left to complete this request later, so the receiver answers it with its own error
  // before the call returns. The candidate below is also answered at once, but without an error,
  // so a host need not handle candidates that trail behind a hang-up.
  receiver->set_remote_description("v=0", "answer", [&](const sdk::MaybeError &error) { remote.push_back(error); });
  receiver->add_ice_candidate("candidate:1", "0", 0, [&](const sdk::MaybeError &error) { candidate.push_back(error); });
  EXPECT_TRUE(connection->offer_options.empty());
  EXPECT_TRUE(connection->remote_descriptions.empty());
  EXPECT_TRUE(connection->candidates.empty());
  ASSERT_EQ(remote.size(), 1u);
  ASSERT_TRUE(remote[0]);
  EXPECT_EQ(remote[0]->domain, "PlumoReceiver");
  EXPECT_EQ(remote[0]->code, 1);
  EXPECT_EQ(remote[0]->description, "Destroyed");
  ASSERT_EQ(candidate.size(), 1u);
  EXPECT_FALSE(candidate[0]) << "a dropped candidate is no error";
  EXPECT_EQ(receiver->connection_state(), "closed");
}

TEST_F(ReceiverTest, StateTextsFollowTheIceConnectionState) {
  // The cast ties each text to the numeric value of the state, so reordering the enumeration shows
  // up here. The value 7 exercises the fallback to "unknown".
  const std::vector<std::pair<int, std::string>> cases = {{0, "new"},       {1, "checking"}, {2, "connected"},
                                                          {3, "completed"}, {4, "failed"},   {5, "disconnected"},
                                                          {6, "closed"},    {7, "unknown"}};
  for (const auto &[state, text] : cases) {
    connection->ice_state = static_cast<sdk::IceConnectionState>(state);
    EXPECT_EQ(receiver->connection_state(), text) << "state " << state;
  }
}

TEST_F(ReceiverTest, StatisticsTimerStartsOnceAcrossReconnects) {
  std::vector<std::string> reported;
  receiver->set_on_connection_state_change([&](const std::string &state) { reported.push_back(state); });
  for (auto state :
       {sdk::IceConnectionState::kChecking, sdk::IceConnectionState::kConnected, sdk::IceConnectionState::kDisconnected,
        sdk::IceConnectionState::kConnected, sdk::IceConnectionState::kCompleted}) {
    connection->ice_state = state;
    receiver->on_ice_connection_change(state);
    // Running the queue in the middle lets the first connected state really create its timers. The
    // second connected and the completed state then meet running timers and must not add more,
    // whereas running it only at the end would test just requests that are still waiting.
    if (state == sdk::IceConnectionState::kDisconnected) main_queue->run_posted();
  }
  main_queue->run_posted();
  EXPECT_THAT(reported, ElementsAre("checking", "connected", "disconnected", "connected", "completed"));
  std::vector<std::chrono::milliseconds> intervals;
  // The list keeps every timer that was made, so a duplicate would show as an extra interval. The
  // order is checked too: statistics first, then the watchdog.
  for (const auto &timer : main_queue->timers()) intervals.push_back(timer->interval);
  EXPECT_THAT(intervals, ElementsAre(std::chrono::milliseconds(2000), std::chrono::milliseconds(250)))
      << "one statistics timer and one media watchdog";
  EXPECT_EQ(log.count("[PlumoReceiver][latency] stats logging started"), 1);
  EXPECT_EQ(log.count("[PlumoReceiver] ICE connection state: disconnected"), 1);
}

TEST_F(ReceiverTest, TimerTickLogsTheFramePathTotalsAndOneLatencyLineWithItsTotalsFromTheStatistics) {
  connection->ice_state = sdk::IceConnectionState::kConnected;
  receiver->on_ice_connection_change(sdk::IceConnectionState::kConnected);
  main_queue->run_posted();
  auto renderer = add_video_track()->renderer();
  receiver->attach_to_stage(std::make_shared<VideoStage>());
  // Three decoded frames, but only the stamp 90'000 is presented below. The repeat of it is not
  // counted again and 777 matches no rendered frame, which gives decoded=3 shown=1.
  for (const int64_t timestamp_ns : {30'000, 60'000, 90'000}) renderer->render_frame(FakeVideoFrame{timestamp_ns});
  // The first two were replaced before they were drawn; the last is drawn twice; one is no frame of ours.
  for (const int64_t timestamp_ns : {90'000, 90'000, 777}) layer->present(timestamp_ns, 1'000'000);
  const auto stats_timer = timer_every(std::chrono::milliseconds(2000));
  ASSERT_TRUE(stats_timer);
  // One tick does two things: it logs the frame totals at once and asks the connection for
  // statistics, whose lines appear only when that completion runs.
  stats_timer->tick();
  EXPECT_EQ(log.count("[PlumoReceiver][frames] decoded=3 shown=1"), 1);
  ASSERT_EQ(connection->stats_completions.size(), 1u);
  // An empty report must still produce both lines, with -1.0 for the delays and n/a for the values
  // that cannot be worked out.
  connection->stats_completions[0]({});
  EXPECT_EQ(log.count("[PlumoReceiver][latency] audioJB=-1.0ms videoJB=-1.0ms (audio-video=n/ams) "
                      "avSkew(video-audio)=n/ams"),
            1);
  EXPECT_EQ(log.count("[PlumoReceiver][latency] jitter-buffer totals: audioJB=n/a videoJB=n/a"), 1);
  receiver->destroy();
  EXPECT_TRUE(stats_timer->stopped);
  stats_timer->tick();
  EXPECT_EQ(connection->stats_completions.size(), 1u) << "a tick after destroy asks for nothing";
}

// The request for the timers sits in the main queue when the receiver is destroyed. The job runs
// afterwards all the same and has to notice that, or timers would start that nobody stops.
TEST_F(ReceiverTest, TimerRequestQueuedBeforeDestroyStartsNoTimer) {
  receiver->on_ice_connection_change(sdk::IceConnectionState::kConnected);
  receiver->destroy();
  main_queue->run_posted();
  EXPECT_TRUE(main_queue->timers().empty());
}

TEST_F(ReceiverTest, AudioTrackIsReportedAndChangesNothingElse) {
  std::vector<std::string> kinds;
  receiver->set_on_track([&](const std::string &kind) { kinds.push_back(kind); });
  receiver->on_track_added(std::make_shared<FakeRtpReceiver>(std::make_shared<FakeAudioTrack>()));
  EXPECT_THAT(kinds, ElementsAre("audio"));
  // An empty event list means that no renderer was added, since the fake tracks record that in the
  // same list.
  EXPECT_TRUE(events->empty());
  EXPECT_EQ(layers_made, 0);
  EXPECT_EQ(log.count("[PlumoReceiver] Track added: audio (microphone)"), 1);
  EXPECT_EQ(log.count("[PlumoReceiver] Video renderer attached"), 0);
}

TEST_F(ReceiverTest, VideoTrackIsReportedBeforeTheRendererIsAttached) {
  // The handler writes to the list the fake track uses, so the two entries show which came first:
  // the host hears of the track before the renderer is on it.
  receiver->set_on_track([&](const std::string &kind) { events->push_back("track " + kind); });
  add_video_track();
  EXPECT_THAT(*events, ElementsAre("track video", "add renderer"));
  EXPECT_EQ(log.count("[PlumoReceiver] Video renderer attached"), 1);
}

TEST_F(ReceiverTest, NewerVideoTrackTakesOverTheRenderer) {
  auto first = add_video_track();
  auto second = add_video_track();
  // The older track must lose the renderer, otherwise two tracks would feed the same picture.
  EXPECT_EQ(first->renderer(), nullptr);
  EXPECT_NE(second->renderer(), nullptr);
}

TEST_F(ReceiverTest, FramesReachTheLayerOnlyBetweenAttachAndDestroy) {
  auto track = add_video_track();
  auto renderer = track->renderer();
  ASSERT_NE(renderer, nullptr);
  renderer->render_frame(FakeVideoFrame{});
  // Checks the counter because layer itself is still null at this point. The layer is made by
  // attach, not by the arrival of a frame.
  EXPECT_EQ(layers_made, 0) << "a frame before attach makes no layer";
  receiver->attach_to_stage(std::make_shared<VideoStage>());
  renderer->render_frame(FakeVideoFrame{});
  renderer->render_frame(FakeVideoFrame{});
  EXPECT_EQ(layer->frames(), 2);
  receiver->destroy();
  // The renderer was fetched before destroy, so this plays a frame that the decoder delivers late.
  // The layer's count must stay at the two frames drawn while attached.
  renderer->render_frame(FakeVideoFrame{});
  EXPECT_EQ(layer->frames(), 2);
}

TEST_F(ReceiverTest, FramesCarryTheirTimestampAndPresentedFramesReachTheConnectionUntilDestroy) {
  auto renderer = add_video_track()->renderer();
  receiver->attach_to_stage(std::make_shared<VideoStage>());
  renderer->render_frame(FakeVideoFrame{90'000});
  EXPECT_EQ(layer->last_timestamp_ns(), 90'000);
  // A frame without a timestamp reaches the layer as having none; it must not keep the previous
  // 90'000 or turn into zero.
  renderer->render_frame(FakeVideoFrame{});
  EXPECT_EQ(layer->last_timestamp_ns(), std::nullopt);

  layer->present(90'000, 123'456);
  EXPECT_EQ(connection->presented(), (std::vector<std::pair<int64_t, int64_t>>{{90'000, 123'456}}));
  receiver->destroy();
  layer->present(120'000, 234'567);
  EXPECT_EQ(connection->presented().size(), 1u) << "nothing is reported after destroy";
}

TEST_F(ReceiverTest, GeometrySetBeforeAttachIsAppliedAfterIt) {
  receiver->set_rotation(-90);
  receiver->set_frame(VideoRect{10, 20, 300, 400});
  const auto stage = std::make_shared<VideoStage>();
  receiver->attach_to_stage(stage);
  // Rotation and frame were set while no layer existed, so the receiver stored them and replays
  // them after the attach, rotation first.
  EXPECT_THAT(layer->calls(), ElementsAre("attach", "rotation -90", "frame 10,20,300,400"));
  EXPECT_EQ(layer->stage(), stage) << "the host's stage reaches the layer";
  EXPECT_EQ(log.count("[PlumoReceiver] Applied pending frame (10, 20, 300, 400)"), 1);
  EXPECT_EQ(log.count("[PlumoReceiver] Video layer attached to view"), 1);

  // With a layer present, geometry goes straight to it. After the clear, the second attach repeats
  // the stored rotation but no frame, which is why the list below ends with "attach" and "rotation
  // -90".
  receiver->set_frame(VideoRect{1, 2, 3, 4});
  receiver->clear_frame();
  receiver->attach_to_stage(std::make_shared<VideoStage>());
  EXPECT_EQ(layers_made, 1) << "a later attach reuses the layer";
  EXPECT_THAT(layer->calls(), ElementsAre("attach", "rotation -90", "frame 10,20,300,400", "frame 1,2,3,4", "clear",
                                          "attach", "rotation -90"));
}

TEST_F(ReceiverTest, ClearBeforeAttachCancelsThePendingFrame) {
  receiver->set_frame(VideoRect{10, 20, 300, 400});
  receiver->clear_frame();
  receiver->attach_to_stage(std::make_shared<VideoStage>());
  // No rotation call appears either: a rotation that was never set is not replayed as a default.
  EXPECT_THAT(layer->calls(), ElementsAre("attach"));
}

TEST_F(ReceiverTest, TeardownRunsInOrderOnce) {
  // The mark sits behind a shared pointer because std::function copies its target. All copies of
  // the handler then share one mark, and its line appears when the last copy goes.
  receiver->set_on_local_description([mark = std::make_shared<ReleaseMark>(ReleaseMark{events, "local description"})](
                                         const std::string &, const std::string &) {});
  receiver->set_on_ice_candidate([mark = std::make_shared<ReleaseMark>(ReleaseMark{events, "ICE candidate"})](
                                     const std::string &, const std::optional<std::string> &, int32_t) {});
  receiver->set_on_connection_state_change(
      [mark = std::make_shared<ReleaseMark>(ReleaseMark{events, "connection state"})](const std::string &) {});
  receiver->set_on_track([mark = std::make_shared<ReleaseMark>(ReleaseMark{events, "track"})](const std::string &) {});
  receiver->on_ice_connection_change(sdk::IceConnectionState::kConnected);
  main_queue->run_posted();
  add_video_track();
  receiver->attach_to_stage(std::make_shared<VideoStage>());
  // Drops the lines of the setup, including the early ones written by the temporary marks, so that
  // what follows comes from destroy alone.
  events->clear();

  receiver->destroy();
  // The order is the contract: both timers stop first, the renderer leaves the track before the
  // layer is detached, and the handlers are released before the connection closes, so nothing that
  // happens during the close can call the host. The factory outlives the connection's close.
  EXPECT_THAT(*events,
              ElementsAre("timer stopped", "timer stopped", "remove renderer", "layer detach",
                          "local description handler released", "ICE candidate handler released",
                          "connection state handler released", "track handler released", "close", "factory released"));
  EXPECT_EQ(log.lines().back(), "[PlumoReceiver] Destroyed");

  events->clear();
  const size_t lines = log.lines().size();
  receiver->destroy();
  EXPECT_TRUE(events->empty());
  EXPECT_EQ(log.lines().size(), lines) << "a second destroy logs nothing";
}

class DeferredTeardownTest : public ReceiverTest {
 protected:
  // The second argument makes the receiver hand its close to teardown_jobs, where it waits until
  // the test runs it.
  DeferredTeardownTest() : ReceiverTest(true, true) {}
};

// Closing the connection joins the stack's threads, so it runs later on the
// teardown thread; destroy itself returns with the handlers gone, and what
// the stack reports while it closes reaches nobody.
TEST_F(DeferredTeardownTest, DestroyReturnsBeforeTheCloseAndNoHandlerRunsAfterIt) {
  std::vector<std::string> states;
  receiver->set_on_connection_state_change([&](const std::string &state) { states.push_back(state); });
  receiver->on_ice_connection_change(sdk::IceConnectionState::kConnected);
  // The handler runs within the delegate call, without the main queue. That queue is not run in
  // this test, so no timers exist and the final event list holds only what the close adds.
  ASSERT_EQ(states.size(), 1u);
  events->clear();

  receiver->destroy();
  // The handlers are gone, the log line is written and the state reads "closed" although the
  // connection itself is still open.
  EXPECT_TRUE(std::find(events->begin(), events->end(), "close") == events->end()) << "closed on the caller's thread";
  EXPECT_EQ(log.count("[PlumoReceiver] Destroyed"), 1);
  EXPECT_EQ(receiver->connection_state(), "closed");
  ASSERT_EQ(teardown_jobs.size(), 1u);

  // Plays the stack reporting its closed state between destroy and the end of the close. The count
  // of states must remain at the one from before destroy.
  connection->ice_state = sdk::IceConnectionState::kClosed;
  receiver->on_ice_connection_change(sdk::IceConnectionState::kClosed);
  teardown_jobs.front()();
  EXPECT_EQ(states.size(), 1u) << "a state reported while closing reached the host";
  EXPECT_THAT(*events, ElementsAre("close", "factory released"));
}

TEST_F(ReceiverTest, ReleasingTheLastReferenceDestroys) {
  receiver.reset();
  // Dropping the reference runs the same teardown as destroy. The list is short because this
  // receiver had no timers, track or layer to undo.
  EXPECT_THAT(*events, ElementsAre("close", "factory released"));
  EXPECT_EQ(log.count("[PlumoReceiver] Destroyed"), 1);
}

TEST_F(ReceiverTest, DelegateEventsAreLogged) {
  receiver->on_signaling_change(sdk::SignalingState::kHaveLocalOffer);
  receiver->on_ice_gathering_change(sdk::IceGatheringState::kComplete);
  receiver->on_connection_change(sdk::PeerConnectionState::kConnected);
  receiver->on_negotiation_needed();
  receiver->set_size(1280, 720);
  receiver->on_track_removed(std::make_shared<FakeRtpReceiver>(std::make_shared<FakeAudioTrack>()));
  // The state lines print the numeric value of each enumeration, so these expectations depend on
  // its order: have-local-offer is 1, gathering complete is 2 and connected is 2.
  for (const char *line : {"[PlumoReceiver] Signaling state: 1", "[PlumoReceiver] ICE gathering state: 2",
                           "[PlumoReceiver] Connection state: 2", "[PlumoReceiver] Negotiation needed",
                           "[PlumoReceiver] Video size: 1280x720", "[PlumoReceiver] Track removed: audio"}) {
    EXPECT_EQ(log.count(line), 1) << line;
  }
}

class ReceiverWithoutConnectionTest : public ReceiverTest {
 protected:
  // The factory yields no connection, and the fixture's own pointer is null as well, so tests on
  // this class must not use it or the helpers that do.
  ReceiverWithoutConnectionTest() : ReceiverTest(false) {}
};

TEST_F(ReceiverWithoutConnectionTest, SkipsOffersFailsDescriptionsDropsCandidatesAndReadsClosed) {
  std::vector<sdk::MaybeError> remote, candidate;
  // A receiver that got no connection behaves like a destroyed one: the offer is skipped, the
  // description fails with the same "Destroyed" error, and the candidate is dropped without one.
  // Creation itself still succeeds and is logged, so the host learns of the trouble only from
  // these answers and the "closed" state.
  receiver->create_offer();
  receiver->set_remote_description("v=0", "answer", [&](const sdk::MaybeError &error) { remote.push_back(error); });
  receiver->add_ice_candidate("candidate:1", "0", 0, [&](const sdk::MaybeError &error) { candidate.push_back(error); });
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote[0]->description, "Destroyed");
  ASSERT_EQ(candidate.size(), 1u);
  EXPECT_FALSE(candidate[0]);
  EXPECT_EQ(receiver->connection_state(), "closed");
  EXPECT_EQ(log.count("[PlumoReceiver] Created with 2 ICE servers"), 1);
}

}  // namespace
}  // namespace plumo::testing
