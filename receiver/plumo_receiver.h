// The screen's end of one WebRTC session with one phone. It offers to receive
// one video and one audio stream, hands its offer and candidates to the host,
// applies the phone's answer and candidates, reports ICE states and tracks,
// and passes every decoded frame to its video layer at once. Received audio
// plays on the stack's audio output without its help.
//
// A media watchdog covers what ICE notices late or never: a phone gone
// silent is reported "disconnected" (and "connected" when its packets come
// back), a frozen picture gets key-frame requests. A description the stack
// refuses ends the session: the state "failed" tells the page so.
//
// Threads: the host calls from its threads; completions, observer and
// renderer calls arrive on the WebRTC stack's threads and run the handlers
// there, without a hop. Layer and timer work goes through the main queue.
// `mutex_` guards the members below it; `destroyed_` is atomic so that the
// frame path reads it without waiting.
#ifndef PLUMO_RECEIVER_PLUMO_RECEIVER_H
#define PLUMO_RECEIVER_PLUMO_RECEIVER_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "callback_gate.h"
#include "frame_path_counters.h"
#include "main_queue.h"
#include "media_watchdog.h"
#include "receiver/video/video_layer.h"
#include "receiver/video/video_stage.h"
#include "sdk/peer_connection.h"

namespace plumo {

class PlumoReceiver final : public sdk::PeerConnectionObserver,
                            public sdk::VideoRenderer,
                            public std::enable_shared_from_this<PlumoReceiver> {
 public:
  using LocalDescriptionHandler = std::function<void(const std::string &sdp, const std::string &type)>;
  using IceCandidateHandler =
      std::function<void(const std::string &candidate, const std::optional<std::string> &mid, int32_t mline_index)>;
  using ConnectionStateHandler = std::function<void(const std::string &state)>;
  using TrackHandler = std::function<void(const std::string &kind)>;
  using Completion = std::function<void(const sdk::MaybeError &error)>;

  // What a receiver is built from: its own factory, the main queue, and how
  // to make its video layer on the first attach.
  struct Environment {
    std::function<std::unique_ptr<sdk::PeerConnectionFactory>()> make_factory;
    std::shared_ptr<MainQueue> main_queue;
    std::function<std::shared_ptr<VideoLayer>()> make_video_layer;
    // The watchdog's clock; the steady clock when empty.
    std::function<MediaWatchdog::TimePoint()> now;
    // Test-only: gather ICE candidates on the loopback interface too.
    bool gather_on_loopback = false;
    // Runs the blocking end of destroy (closing the connection, which joins
    // the stack's threads) off the caller's thread; inline when empty.
    std::function<void(std::function<void()> job)> tear_down;
  };

  static std::shared_ptr<PlumoReceiver> create(const std::vector<sdk::IceServer> &ice_servers, Environment environment);
  ~PlumoReceiver() override;

  void set_on_local_description(LocalDescriptionHandler handler);
  void set_on_ice_candidate(IceCandidateHandler handler);
  void set_on_connection_state_change(ConnectionStateHandler handler);
  void set_on_track(TrackHandler handler);

  void create_offer();
  void set_remote_description(const std::string &sdp, const std::string &type, Completion completion);
  void add_ice_candidate(const std::string &candidate, const std::optional<std::string> &mid, int32_t mline_index,
                         Completion completion);
  // Puts the video layer (made on the first attach) on `stage`, the stage the
  // host's window was given.
  void attach_to_stage(std::shared_ptr<VideoStage> stage);
  // The host's rectangle, kept as the pending frame and applied to the layer
  // if there is one; clearing returns the layer to the whole view.
  void set_frame(const VideoRect &rect);
  void clear_frame();
  // Applied to the layer if there is one; kept and applied on attach.
  void set_rotation(int32_t degrees);
  // Stops frames and callbacks at once: when it returns, no handler runs any
  // more, and the host may free what they use. The connection is closed
  // after that, through the environment's tear_down.
  void destroy();
  std::string connection_state() const;

  // The statistics panel's figures as JSON text (see statistics_summary.h),
  // handed to `done` once, on the stack's thread; "null" at once when there
  // is no connection (or no longer one when the report comes).
  void read_statistics(std::function<void(const std::string &json)> done);

  void start_stats_logging();
  void log_stats();
  // One look at the media flow; the watchdog's timer calls it while the
  // connection is up.
  void check_media();

  // sdk::PeerConnectionObserver, on the stack's threads.
  void on_signaling_change(sdk::SignalingState state) override;
  void on_ice_connection_change(sdk::IceConnectionState state) override;
  void on_ice_gathering_change(sdk::IceGatheringState state) override;
  void on_connection_change(sdk::PeerConnectionState state) override;
  void on_ice_candidate(const sdk::IceCandidate &candidate) override;
  void on_track_added(const std::shared_ptr<sdk::RtpReceiver> &receiver) override;
  void on_track_removed(const std::shared_ptr<sdk::RtpReceiver> &receiver) override;
  void on_negotiation_needed() override;

  // sdk::VideoRenderer, on the stack's streaming thread.
  void set_size(int width, int height) override;
  void render_frame(const sdk::VideoFrame &frame) override;
  // The layer drew a frame; on the thread that draws.
  void frame_presented(int64_t timestamp_ns, int64_t presented_at_ns);

 private:
  explicit PlumoReceiver(Environment environment);
  void start(const sdk::Configuration &configuration);
  std::shared_ptr<sdk::PeerConnection> peer_connection() const;
  void start_media_watch();
  // Starts the repeating `timer` on the main queue unless it runs already;
  // `tick` runs on the main thread. Logs `started_line` (if any) once.
  void start_timer_once(std::unique_ptr<RepeatingTimer> PlumoReceiver::*timer, std::chrono::milliseconds interval,
                        void (PlumoReceiver::*tick)(), const char *started_line);
  void report_state(const std::string &state);
  void end_session();
  // Runs the handler in `handler` with `arguments`, unless destroy has closed
  // the gate; on the calling thread.
  template <typename Handler, typename... Arguments>
  void call(const Handler PlumoReceiver::*handler, const Arguments &...arguments);

  const std::shared_ptr<MainQueue> main_queue_;
  const std::function<std::shared_ptr<VideoLayer>()> make_video_layer_;
  const std::function<MediaWatchdog::TimePoint()> now_;
  const std::function<void(std::function<void()>)> tear_down_;
  std::atomic<bool> destroyed_ = false;
  CallbackGate handlers_gate_;
  MediaWatchdog watchdog_;
  FramePathCounters frame_counters_;

  mutable std::mutex mutex_;
  std::unique_ptr<sdk::PeerConnectionFactory> factory_;
  std::shared_ptr<sdk::PeerConnection> peer_connection_;
  std::shared_ptr<sdk::VideoTrack> video_track_;
  std::unique_ptr<RepeatingTimer> stats_timer_;
  std::unique_ptr<RepeatingTimer> watchdog_timer_;
  LocalDescriptionHandler on_local_description_;
  IceCandidateHandler on_ice_candidate_;
  ConnectionStateHandler on_connection_state_change_;
  TrackHandler on_track_;
  std::shared_ptr<VideoLayer> video_layer_;
  bool has_pending_frame_ = false;
  VideoRect pending_frame_;
  std::optional<int32_t> pending_rotation_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLUMO_RECEIVER_H
