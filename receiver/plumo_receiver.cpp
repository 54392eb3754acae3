/*
 * Receives one remote video and audio session: it makes the offer, takes the remote answer and
 * candidates, and passes decoded frames to a video layer. The connection, track, layer, timers and
 * host handlers are guarded by mutex_, which is released before a handler or the layer's own
 * methods are called. Callbacks given to the connection, layer and timers hold the receiver
 * weakly, so a late one finds nothing and does no work on it. Once ICE connects, two timers on the
 * main queue log statistics and watch for stalled media. destroy() takes everything down in a
 * fixed order, and destroyed_ turns away later work.
 */
#include "receiver/plumo_receiver.h"

#include <utility>

#include "latency_stats.h"
#include "receiver/log.h"
#include "statistics_summary.h"

namespace plumo {
namespace {

// Indexed by the numeric value of the connection's ICE state, so the order here must follow that
// enum.
constexpr const char *kStateTexts[] = {"new", "checking", "connected", "completed", "failed", "disconnected", "closed"};
constexpr auto kStatsInterval = std::chrono::milliseconds(2000);
// Fine enough that the watchdog's limits hold to a quarter of a second.
constexpr auto kMediaCheckInterval = std::chrono::milliseconds(250);

// The clock the video layer reports shown frames with.
int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Given to a completion when there is no connection to work on, whether it was destroyed or could
// not be created.
sdk::Error destroyed_error() { return sdk::Error{"PlumoReceiver", 1, "Destroyed"}; }

// Text other than the two named here, an empty or misspelled type included, is taken as an answer.
sdk::SdpType sdp_type_from_text(const std::string &type) {
  if (type == "offer") return sdk::SdpType::kOffer;
  if (type == "pranswer") return sdk::SdpType::kProvisionalAnswer;
  return sdk::SdpType::kAnswer;
}

// Unified Plan is what lets start() describe the media as transceivers. Gathering goes on after
// the first candidates, so on_ice_candidate() may be called late in a session. The audio settings
// bound the jitter buffer to 30 packets and 80 ms, and let it play faster to catch up.
sdk::Configuration configuration_for(const std::vector<sdk::IceServer> &ice_servers, bool gather_on_loopback) {
  sdk::Configuration configuration;
  configuration.ice_servers = ice_servers;
  configuration.gather_on_loopback = gather_on_loopback;
  configuration.sdp_semantics = sdk::SdpSemantics::kUnifiedPlan;
  configuration.continual_gathering_policy = sdk::ContinualGatheringPolicy::kGatherContinually;
  configuration.audio_jitter_buffer_fast_accelerate = true;
  configuration.audio_jitter_buffer_max_packets = 30;
  configuration.audio_jitter_buffer_max_delay_ms = 80;
  return configuration;
}

// Copies a handler under the lock, so that it runs without holding it.
template <typename Handler>
Handler copy_of(std::mutex &mutex, const Handler &handler) {
  // The return value is built before this guard unlocks, so a setter cannot replace the handler
  // halfway through the copy.
  std::lock_guard lock(mutex);
  return handler;
}

}  // namespace

// Construction takes two steps because weak_from_this() is empty until a shared_ptr owns the
// object, and start() hands out weak references.
std::shared_ptr<PlumoReceiver> PlumoReceiver::create(const std::vector<sdk::IceServer> &ice_servers,
                                                     Environment environment) {
  // Read first, because the environment is moved from on the next line.
  const bool gather_on_loopback = environment.gather_on_loopback;
  std::shared_ptr<PlumoReceiver> receiver(new PlumoReceiver(std::move(environment)));
  receiver->start(configuration_for(ice_servers, gather_on_loopback));
  return receiver;
}

// Without a clock in the environment, now_ falls back to the steady clock; a given one replaces it
// for the watchdog and the statistics' time.
PlumoReceiver::PlumoReceiver(Environment environment)
    : main_queue_(std::move(environment.main_queue)),
      make_video_layer_(std::move(environment.make_video_layer)),
      now_(environment.now ? std::move(environment.now) : [] { return std::chrono::steady_clock::now(); }),
      tear_down_(std::move(environment.tear_down)),
      factory_(environment.make_factory()) {}

// By now weak_from_this() yields nothing, so destroy() must not depend on it; it passes the plain
// this to remove_renderer().
PlumoReceiver::~PlumoReceiver() { destroy(); }

// Runs a host handler inside handlers_gate_, which destroy() closes to keep handlers from running
// afterwards. The handler is named by member pointer and copied under mutex_, then called without
// it, so it may itself call methods that lock. An unset handler is skipped.
template <typename Handler, typename... Arguments>
void PlumoReceiver::call(const Handler PlumoReceiver::*handler, const Arguments &...arguments) {
  handlers_gate_.run([&] {
    if (auto copy = copy_of(mutex_, this->*handler)) copy(arguments...);
  });
}

void PlumoReceiver::start(const sdk::Configuration &configuration) {
  auto connection = factory_->create_peer_connection(configuration, weak_from_this());
  // A null connection is tolerated: the receiver still exists, connection_state() says "closed",
  // and create_offer() does nothing.
  if (connection) {
    // Both transceivers are added before any offer is made, so the offer has a video and an audio
    // section, in that order, and sends no media.
    connection->add_transceiver(sdk::MediaType::kVideo, sdk::TransceiverDirection::kRecvOnly);
    connection->add_transceiver(sdk::MediaType::kAudio, sdk::TransceiverDirection::kRecvOnly);
  }
  {
    std::lock_guard lock(mutex_);
    peer_connection_ = std::move(connection);
  }
  log_line("[PlumoReceiver] Created with %lu ICE servers",
           static_cast<unsigned long>(configuration.ice_servers.size()));
}

void PlumoReceiver::set_on_local_description(LocalDescriptionHandler handler) {
  std::lock_guard lock(mutex_);
  on_local_description_ = std::move(handler);
}

void PlumoReceiver::set_on_ice_candidate(IceCandidateHandler handler) {
  std::lock_guard lock(mutex_);
  on_ice_candidate_ = std::move(handler);
}

void PlumoReceiver::set_on_connection_state_change(ConnectionStateHandler handler) {
  std::lock_guard lock(mutex_);
  on_connection_state_change_ = std::move(handler);
}

void PlumoReceiver::set_on_track(TrackHandler handler) {
  std::lock_guard lock(mutex_);
  on_track_ = std::move(handler);
}

// Callers get their own reference, so they can use the connection without the lock and destroy()
// cannot free it in the middle of a call.
std::shared_ptr<sdk::PeerConnection> PlumoReceiver::peer_connection() const {
  std::lock_guard lock(mutex_);
  return peer_connection_;
}

// Works in two asynchronous steps: the offer is created, then set as the local description. Only
// when the second succeeds does the host's handler get the text, so the host does not send an
// offer the connection refused. A failure of either step goes to end_session().
void PlumoReceiver::create_offer() {
  auto connection = peer_connection();
  if (destroyed_ || !connection) return;
  const sdk::OfferOptions options{.offer_to_receive_video = true, .offer_to_receive_audio = true};
  connection->create_offer(
      options, [weak = weak_from_this()](std::optional<sdk::SessionDescription> offer, sdk::MaybeError error) {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        if (error || !offer) {
          log_line("[PlumoReceiver] createOffer failed: %s", error ? error->description.c_str() : "no offer");
          self->end_session();
          return;
        }
        // Fetched again, since destroy() may have dropped the connection while the offer was being
        // made.
        auto connection = self->peer_connection();
        if (!connection) return;
        // The offer is captured by value because the outer callback's copy is gone by the time
        // this one runs.
        connection->set_local_description(*offer, [weak, offer](sdk::MaybeError error) {
          auto self = weak.lock();
          if (!self) return;
          if (error) {
            log_line("[PlumoReceiver] setLocalDescription failed: %s", error->description.c_str());
            self->end_session();
            return;
          }
          log_line("[PlumoReceiver] Local SDP offer created");
          self->call(&PlumoReceiver::on_local_description_, offer->sdp, "offer");
        });
      });
}

// With no connection the completion runs at once on the calling thread; otherwise it runs from the
// connection's callback. An empty completion is allowed.
void PlumoReceiver::set_remote_description(const std::string &sdp, const std::string &type, Completion completion) {
  auto connection = peer_connection();
  if (destroyed_ || !connection) {
    if (completion) completion(destroyed_error());
    return;
  }
  const sdk::SessionDescription description{sdp_type_from_text(type), sdp};
  connection->set_remote_description(
      description, [weak = weak_from_this(), completion = std::move(completion)](sdk::MaybeError error) {
        if (error) {
          log_line("[PlumoReceiver] setRemoteDescription failed: %s", error->description.c_str());
          // The host hears the "failed" state before the completion gets the error. The completion
          // itself does not need the receiver, so it still runs when the receiver is gone.
          if (auto self = weak.lock()) self->end_session();
        } else {
          log_line("[PlumoReceiver] Remote SDP set successfully");
        }
        if (completion) completion(error);
      });
}

// With no connection the candidate is dropped and the completion gets no error, unlike
// set_remote_description(). A refused candidate is logged and passed on but does not end the
// session.
void PlumoReceiver::add_ice_candidate(const std::string &candidate, const std::optional<std::string> &mid,
                                      int32_t mline_index, Completion completion) {
  auto connection = peer_connection();
  if (destroyed_ || !connection) {
    if (completion) completion(std::nullopt);
    return;
  }
  const sdk::IceCandidate ice_candidate{candidate, mid, mline_index};
  connection->add_ice_candidate(ice_candidate, [completion = std::move(completion)](sdk::MaybeError error) {
    if (error) log_line("[PlumoReceiver] addIceCandidate failed: %s", error->description.c_str());
    if (completion) completion(error);
  });
}

// Makes the layer on the first call and moves the same layer to the new stage on later ones. A
// frame or rotation set before the layer existed is kept by the receiver and applied here, after
// the attach.
void PlumoReceiver::attach_to_stage(std::shared_ptr<VideoStage> stage) {
  std::shared_ptr<VideoLayer> layer;
  std::optional<VideoRect> pending_frame;
  std::optional<int32_t> pending_rotation;
  {
    std::lock_guard lock(mutex_);
    // Checked under the lock destroy() sets the flag in, so no layer can be made after destroy()
    // has begun.
    if (destroyed_) return;
    if (!video_layer_) {
      // Runs with mutex_ held, so the layer's maker must not call back into a method of the
      // receiver that locks.
      video_layer_ = make_video_layer_();
      // Held weakly because the receiver owns the layer and the layer owns this callback; a strong
      // reference would keep both alive for good.
      video_layer_->set_presented_callback([weak = weak_from_this()](int64_t timestamp_ns, int64_t presented_at_ns) {
        if (auto self = weak.lock()) self->frame_presented(timestamp_ns, presented_at_ns);
      });
      video_layer_->set_attached_callback([] { log_line("[PlumoReceiver] Video layer attached to view"); });
    }
    layer = video_layer_;
    // The stored values are copied, not consumed, so attaching to another stage applies them
    // again.
    if (has_pending_frame_) pending_frame = pending_frame_;
    pending_rotation = pending_rotation_;
  }
  layer->attach_to_stage(std::move(stage));
  if (pending_rotation) layer->set_rotation_degrees(*pending_rotation);
  if (pending_frame) {
    layer->set_custom_frame(*pending_frame);
    log_line("[PlumoReceiver] Applied pending frame (%.0f, %.0f, %.0f, %.0f)", pending_frame->x, pending_frame->y,
             pending_frame->width, pending_frame->height);
  }
}

// The rectangle is stored even when a layer exists, so that a later attach_to_stage() applies the
// newest one.
void PlumoReceiver::set_frame(const VideoRect &rect) {
  std::shared_ptr<VideoLayer> layer;
  {
    std::lock_guard lock(mutex_);
    has_pending_frame_ = true;
    pending_frame_ = rect;
    layer = video_layer_;
  }
  if (layer) layer->set_custom_frame(rect);
}

void PlumoReceiver::clear_frame() {
  std::shared_ptr<VideoLayer> layer;
  {
    std::lock_guard lock(mutex_);
    // Only the flag is cleared; the old rectangle stays in pending_frame_ but is not read while
    // the flag is false.
    has_pending_frame_ = false;
    layer = video_layer_;
  }
  if (layer) layer->clear_custom_frame();
}

void PlumoReceiver::set_rotation(int32_t degrees) {
  std::shared_ptr<VideoLayer> layer;
  {
    std::lock_guard lock(mutex_);
    // Zero counts as a set rotation, so turning back to 0 is applied on the next attach as well.
    pending_rotation_ = degrees;
    layer = video_layer_;
  }
  if (layer) layer->set_rotation_degrees(degrees);
}

// The order matters: timers stop first, then frames from the track, then the layer, then the
// host's handlers, and the connection and factory close last. Each member is taken under the lock
// and let go outside it, because the code it runs may need mutex_ itself.
void PlumoReceiver::destroy() {
  std::unique_ptr<RepeatingTimer> timer;
  std::unique_ptr<RepeatingTimer> watchdog_timer;
  {
    std::lock_guard lock(mutex_);
    // Only the first call does the work; later ones, the destructor's included, return here.
    if (destroyed_) return;
    destroyed_ = true;
    timer = std::move(stats_timer_);
    watchdog_timer = std::move(watchdog_timer_);
  }
  timer.reset();
  watchdog_timer.reset();

  std::shared_ptr<sdk::VideoTrack> track;
  std::shared_ptr<VideoLayer> layer;
  std::shared_ptr<sdk::PeerConnection> connection;
  {
    std::lock_guard lock(mutex_);
    track = std::move(video_track_);
    // Copied rather than moved, so video_layer_ stays set until the layer has been detached.
    layer = video_layer_;
    connection = peer_connection_;
  }
  if (track) track->remove_renderer(this);
  track.reset();

  // Called without the lock, since the layer's presented callback reaches peer_connection(), which
  // takes it.
  if (layer) layer->detach();
  {
    std::lock_guard lock(mutex_);
    video_layer_.reset();
  }
  // Drops this function's reference; a render_frame() already under way may still hold one of its
  // own until it ends.
  layer.reset();

  // No handler runs once destroy returns: the host frees what they use.
  // State changes reported while the connection closes are dropped.
  handlers_gate_.close();
  // These locals let the handlers be freed outside the lock: whatever they captured is destroyed
  // with them, and that may run host code.
  std::unique_ptr<sdk::PeerConnectionFactory> factory;
  LocalDescriptionHandler local_description;
  IceCandidateHandler ice_candidate;
  ConnectionStateHandler connection_state;
  TrackHandler track_handler;
  {
    std::lock_guard lock(mutex_);
    // From here connection_state() reports "closed" and the other methods find no connection; the
    // local reference keeps it alive for closing.
    peer_connection_.reset();
    factory = std::move(factory_);
    local_description = std::move(on_local_description_);
    ice_candidate = std::move(on_ice_candidate_);
    connection_state = std::move(on_connection_state_change_);
    track_handler = std::move(on_track_);
  }
  local_description = nullptr;
  ice_candidate = nullptr;
  connection_state = nullptr;
  track_handler = nullptr;

  // Closing joins the stack's threads; the factory goes after its connection.
  auto close = [connection = std::move(connection),
                factory = std::shared_ptr<sdk::PeerConnectionFactory>(std::move(factory))]() mutable {
    // The resets are written out because the order in which a closure's captures are destroyed is
    // not fixed. The factory is held by shared_ptr to keep the closure copyable, as std::function
    // requires.
    if (connection) connection->close();
    connection.reset();
    factory.reset();
  };
  // The closure captures nothing of the receiver, so tear_down_ may run it after the receiver is
  // gone. Without tear_down_, closing happens here and destroy() waits for it.
  if (tear_down_) {
    tear_down_(std::move(close));
  } else {
    close();
  }
  log_line("[PlumoReceiver] Destroyed");
}

std::string PlumoReceiver::connection_state() const {
  auto connection = peer_connection();
  if (!connection) return "closed";
  const auto state = static_cast<size_t>(connection->ice_connection_state());
  // A value of 2 gives "connected"; 7 or more is past the seven texts and gives "unknown", as does
  // a negative value, which becomes huge as a size_t.
  return state < std::size(kStateTexts) ? kStateTexts[state] : "unknown";
}

void PlumoReceiver::start_stats_logging() {
  start_timer_once(&PlumoReceiver::stats_timer_, kStatsInterval, &PlumoReceiver::log_stats,
                   "[PlumoReceiver][latency] stats logging started");
}

// Creates the timer held in the given member on the main queue, at most once. The member pointers
// let the statistics and watchdog timers share this code.
void PlumoReceiver::start_timer_once(std::unique_ptr<RepeatingTimer> PlumoReceiver::*timer,
                                     std::chrono::milliseconds interval, void (PlumoReceiver::*tick)(),
                                     const char *started_line) {
  {
    std::lock_guard lock(mutex_);
    // Only saves a needless post; the check inside the posted task decides.
    if (this->*timer) return;
  }
  main_queue_->post([weak = weak_from_this(), timer, interval, tick, started_line] {
    auto self = weak.lock();
    if (!self) return;
    // Held while the timer is created, so destroy() either finds the timer or has already set
    // destroyed_. A tick must not run inside start_repeating(), as the ticks take this lock too.
    std::lock_guard lock(self->mutex_);
    // Two calls close together, as for connected and then completed, can both post before either
    // task runs; the second task stops here.
    if (self->destroyed_ || (*self).*timer) return;
    (*self).*timer = self->main_queue_->start_repeating(interval, [weak, tick] {
      if (auto receiver = weak.lock()) ((*receiver).*tick)();
    });
    if (started_line != nullptr) log_line("%s", started_line);
  });
}

// The frame line is logged at once; the other two follow when the connection delivers its report.
void PlumoReceiver::log_stats() {
  auto connection = peer_connection();
  if (destroyed_ || !connection) return;
  log_line("%s", frame_path_line(frame_counters_.totals()).c_str());
  connection->get_stats([](const sdk::StatsReport &report) {
    log_line("%s", latency_log_line(report).c_str());
    log_line("%s", jitter_buffer_totals_line(report).c_str());
  });
}

// Calls done with JSON text, which is the literal null when there is no connection or the receiver
// was destroyed before the report came. done must not be empty.
void PlumoReceiver::read_statistics(std::function<void(const std::string &json)> done) {
  auto connection = peer_connection();
  if (destroyed_ || !connection) return done("null");
  connection->get_stats([weak = weak_from_this(), done = std::move(done)](const sdk::StatsReport &report) {
    auto self = weak.lock();
    if (!self || self->destroyed_) return done("null");
    // Uses now_, so the time in the summary follows the clock given in the environment.
    const double now_ms = std::chrono::duration<double, std::milli>(self->now_().time_since_epoch()).count();
    // The output is a single line, and invalid UTF-8 in the report is replaced rather than making
    // dump() throw.
    done(statistics_summary(report, self->frame_counters_.totals(), now_ms)
             .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  });
}

void PlumoReceiver::start_media_watch() {
  start_timer_once(&PlumoReceiver::watchdog_timer_, kMediaCheckInterval, &PlumoReceiver::check_media, nullptr);
}

// Runs on each watchdog tick: hands the connection's media counters to watchdog_ and acts on its
// findings, of which one tick may bring several.
void PlumoReceiver::check_media() {
  auto connection = peer_connection();
  if (destroyed_ || !connection) return;
  for (const auto &finding : watchdog_.check(now_(), connection->media_counters())) {
    const auto elapsed_ms = static_cast<unsigned long>(finding.elapsed.count());
    switch (finding.verdict) {
      case MediaWatchdog::Verdict::kRequestKeyFrameForSilence:
        log_line("[PlumoReceiver] No media for %lu ms; requesting a key frame", elapsed_ms);
        connection->request_key_frame();
        break;
      case MediaWatchdog::Verdict::kReportDisconnected:
        log_line("[PlumoReceiver] No media for %lu ms; reporting the connection as disconnected", elapsed_ms);
        // Only the host is told; the connection is left open, so connection_state() may still say
        // "connected", and a later finding can report that media resumed.
        report_state("disconnected");
        break;
      case MediaWatchdog::Verdict::kReportMediaResumed:
        log_line("[PlumoReceiver] Media resumed after %lu ms; reporting the connection as connected", elapsed_ms);
        report_state("connected");
        break;
      case MediaWatchdog::Verdict::kRequestKeyFrameForFrozenPicture:
        log_line("[PlumoReceiver] No decoded frame for %lu ms while video arrives; requesting a key frame", elapsed_ms);
        connection->request_key_frame();
        break;
    }
  }
}

void PlumoReceiver::report_state(const std::string &state) {
  if (destroyed_) return;
  call(&PlumoReceiver::on_connection_state_change_, state);
}

// A refused description leaves a session that can never carry media; the
// page hears "failed" and ends it, rather than waiting on a dead one.
void PlumoReceiver::end_session() {
  // Refusals that arrive after destroy() are neither logged as a failed session nor reported.
  if (destroyed_) return;
  log_line("[PlumoReceiver] The session cannot go on; reporting the connection as failed");
  report_state("failed");
}

void PlumoReceiver::on_signaling_change(sdk::SignalingState state) {
  log_line("[PlumoReceiver] Signaling state: %ld", static_cast<long>(state));
}

void PlumoReceiver::on_ice_connection_change(sdk::IceConnectionState state) {
  // Read from the connection rather than from the argument, so the text is the state at this
  // moment and may already be newer than the one that caused the call.
  const std::string text = connection_state();
  log_line("[PlumoReceiver] ICE connection state: %s", text.c_str());
  // Both states start the timers because either may come first; start_timer_once() ignores the
  // repeats.
  if (state == sdk::IceConnectionState::kConnected || state == sdk::IceConnectionState::kCompleted) {
    start_stats_logging();
    start_media_watch();
  }
  call(&PlumoReceiver::on_connection_state_change_, text);
}

void PlumoReceiver::on_ice_gathering_change(sdk::IceGatheringState state) {
  log_line("[PlumoReceiver] ICE gathering state: %ld", static_cast<long>(state));
}

void PlumoReceiver::on_connection_change(sdk::PeerConnectionState state) {
  log_line("[PlumoReceiver] Connection state: %ld", static_cast<long>(state));
}

void PlumoReceiver::on_ice_candidate(const sdk::IceCandidate &candidate) {
  log_line("[PlumoReceiver] ICE candidate generated");
  call(&PlumoReceiver::on_ice_candidate_, candidate.sdp, candidate.mid, candidate.mline_index);
}

void PlumoReceiver::on_track_added(const std::shared_ptr<sdk::RtpReceiver> &receiver) {
  const auto track = receiver->track();
  if (!track) return;
  const std::string kind = track->kind();
  log_line("[PlumoReceiver] Track added: %s (%s)", kind.c_str(), track->track_id().c_str());
  // The host hears of audio tracks too, and before a video track gets its renderer.
  call(&PlumoReceiver::on_track_, kind);
  if (kind != sdk::kVideoKind || destroyed_) return;
  // The kind is only text, so the cast decides whether the track can really feed a renderer.
  auto video_track = std::dynamic_pointer_cast<sdk::VideoTrack>(track);
  if (!video_track) return;
  std::shared_ptr<sdk::VideoTrack> previous;
  {
    std::lock_guard lock(mutex_);
    // Swapped under the lock so that two tracks arriving together each see the one before; the
    // renderers are changed outside it.
    previous = std::exchange(video_track_, video_track);
  }
  // Frames come from the newest video track only.
  if (previous && previous != video_track) previous->remove_renderer(this);
  video_track->add_renderer(weak_from_this());
  log_line("[PlumoReceiver] Video renderer attached");
}

void PlumoReceiver::on_track_removed(const std::shared_ptr<sdk::RtpReceiver> &receiver) {
  const auto track = receiver->track();
  log_line("[PlumoReceiver] Track removed: %s", track ? track->kind().c_str() : "");
}

void PlumoReceiver::on_negotiation_needed() { log_line("[PlumoReceiver] Negotiation needed"); }

// Only logs: the layer learns the size from each frame's view.
void PlumoReceiver::set_size(int width, int height) {
  log_line("[PlumoReceiver] Video size: %.0fx%.0f", static_cast<double>(width), static_cast<double>(height));
}

// Counts the decoded frame for the watchdog and the statistics before looking for a layer, so
// video that arrives with no stage attached is not taken for a frozen picture.
void PlumoReceiver::render_frame(const sdk::VideoFrame &frame) {
  if (destroyed_) return;
  watchdog_.frame_decoded();
  frame_counters_.frame_decoded(frame.width(), frame.height(), frame.timestamp_ns(), steady_now_ns());
  std::shared_ptr<VideoLayer> layer;
  {
    std::lock_guard lock(mutex_);
    layer = video_layer_;
  }
  if (!layer) return;
  // The buffer keeps the planes valid while the layer reads them; a frame
  // without planes reaches the layer too, which counts and drops it.
  const auto i420 = frame.to_i420();
  // Starts as a view with the frame's size but null planes and zero strides, which is what the
  // layer gets when the conversion yields no buffer.
  I420FrameView view{frame.width(), frame.height(), nullptr, nullptr, nullptr, 0, 0, 0, {}, {}};
  if (i420) {
    view = I420FrameView{i420->width(),    i420->height(),   i420->data_y(),   i420->data_u(),      i420->data_v(),
                         i420->stride_y(), i420->stride_u(), i420->stride_v(), i420->colorimetry(), {}};
  }
  // Set after the branch so that both kinds of view carry it.
  view.timestamp_ns = frame.timestamp_ns();
  layer->display_frame(view);
}

// Called through the layer's presented callback; the shown time goes to the frame counters and,
// while there is a connection, to it as well.
void PlumoReceiver::frame_presented(int64_t timestamp_ns, int64_t presented_at_ns) {
  if (destroyed_) return;
  frame_counters_.frame_shown(timestamp_ns, presented_at_ns);
  if (auto connection = peer_connection()) connection->report_video_presented(timestamp_ns, presented_at_ns);
}

}  // namespace plumo
