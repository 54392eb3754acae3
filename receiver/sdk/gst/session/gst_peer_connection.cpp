#include "receiver/sdk/gst/session/gst_peer_connection.h"

#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "receiver/log.h"
#include "receiver/sdk/gst/codecs/codec_preferences.h"
#include "receiver/sdk/gst/codecs/video_retransmission.h"
#include "receiver/sdk/gst/feedback/key_frame_request_limiter.h"
#include "receiver/sdk/gst/ice/ice_agent.h"
#include "receiver/sdk/gst/ice/ice_loopback.h"
#include "receiver/sdk/gst/ice/ice_server_uris.h"
#include "receiver/sdk/gst/media/media_branches.h"
#include "receiver/sdk/gst/session/gst_rtp_receiver.h"
#include "receiver/sdk/gst/session/promise_reply.h"
#include "receiver/sdk/gst/session/session_description_conversion.h"

namespace plumo::gst {
namespace {

// Video is shown the moment it is decoded, and the jitter buffer lets each
// packet out as soon as the ones before it are in (its default "slave" mode):
// in-order packets never wait. Its latency only bounds how long a missing
// packet may hold later frames back before it is given up for lost, which
// costs the frame and every frame up to a new key frame. A packet that is
// merely late must not be given up: on Wi-Fi, packets arrive up to 100 ms
// apart from their neighbours, a large frame's packets are paced out over
// another 50-200 ms, and the late one is often a NACKed packet's resend.
// 400 ms covers all three; 100 and 200 ms gave packets up under 50 +- 50 ms
// of jitter and froze the picture for seconds, waiting for key frames (see
// bench/impaired/rounds). Audio is played as it leaves its
// jitter buffer, so that buffer's latency is added to every sample: 60 ms
// absorbs Wi-Fi jitter of 20 ms Opus packets and stays inside the configured
// maximum audio delay.
constexpr unsigned kVideoLatencyMs = 400;
constexpr unsigned kAudioLatencyMs = 60;
// Each jitter buffer starts with webrtcbin's latency, until its first packet
// goes out and tells whether it carries video or audio, and that first packet
// waits that long: 100 ms, so that neither the picture nor the sound starts
// later for the longer wait video has from then on.
constexpr unsigned kStartLatencyMs = 100;

// How often the audio-video skew is read to keep sound with the picture, and
// the delays to keep them from creeping.
constexpr int64_t kSkewReadingIntervalNs = 1'000'000'000;

constexpr const char *kErrorDomain = "GstWebRTC";

sdk::Error error_from(const GError *error, const char *fallback) {
  if (error != nullptr) return sdk::Error{kErrorDomain, error->code, error->message};
  return sdk::Error{kErrorDomain, -1, fallback};
}

sdk::SignalingState to_signaling_state(GstWebRTCSignalingState state) {
  switch (state) {
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER:
      return sdk::SignalingState::kHaveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER:
      return sdk::SignalingState::kHaveLocalPrAnswer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER:
      return sdk::SignalingState::kHaveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER:
      return sdk::SignalingState::kHaveRemotePrAnswer;
    case GST_WEBRTC_SIGNALING_STATE_CLOSED:
      return sdk::SignalingState::kClosed;
    default:
      return sdk::SignalingState::kStable;
  }
}

template <typename Enum>
Enum read_enum(GstElement *element, const char *property) {
  int value = 0;
  g_object_get(element, property, &value, nullptr);
  return static_cast<Enum>(value);
}

uint64_t packet_count(GstPadProbeInfo *info) {
  if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) != 0) {
    return gst_buffer_list_length(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
  }
  return 1;
}

}  // namespace

std::shared_ptr<GstPeerConnection> GstPeerConnection::create(const sdk::Configuration &configuration,
                                                             std::weak_ptr<sdk::PeerConnectionObserver> observer) {
  const JitterBufferLatency latency{
      kVideoLatencyMs,
      std::min(kAudioLatencyMs, static_cast<unsigned>(std::max(0, configuration.audio_jitter_buffer_max_delay_ms))),
      configuration.audio_jitter_buffer_fast_accelerate};
  std::shared_ptr<GstPeerConnection> connection(new GstPeerConnection(std::move(observer), latency));
  if (!connection->start(configuration)) return nullptr;
  return connection;
}

GstPeerConnection::GstPeerConnection(std::weak_ptr<sdk::PeerConnectionObserver> observer, JitterBufferLatency latency)
    : observer_(std::move(observer)), probes_(latency), creep_guard_(latency.video_ms, latency.audio_ms) {}

GstPeerConnection::~GstPeerConnection() { close(); }

bool GstPeerConnection::start(const sdk::Configuration &configuration) {
  pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
  webrtcbin_ = gst_element_factory_make("webrtcbin", nullptr);
  if (!pipeline_ || webrtcbin_ == nullptr) return false;
  gst_bin_add(GST_BIN(pipeline_.get()), webrtcbin_);
  g_object_set(webrtcbin_, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "latency", kStartLatencyMs, nullptr);

  const IceServerUris uris = ice_server_uris(configuration.ice_servers);
  if (uris.stun) g_object_set(webrtcbin_, "stun-server", uris.stun->c_str(), nullptr);
  for (const auto &turn : uris.turn) {
    gboolean added = FALSE;
    g_signal_emit_by_name(webrtcbin_, "add-turn-server", turn.c_str(), &added);
  }
  configure_ice_agent(webrtcbin_);
  if (configuration.gather_on_loopback) gather_on_loopback_too(webrtcbin_);
  keep_rtpbin();
  {
    std::lock_guard lock(mutex_);
    if (rtpbin_) transport_feedback_.attach(rtpbin_.get());
  }

  GstBus *bus = gst_element_get_bus(pipeline_.get());
  gst_bus_set_sync_handler(bus, on_bus_message, this, nullptr);
  gst_object_unref(bus);
  g_signal_connect(pipeline_.get(), "deep-element-added", G_CALLBACK(on_element_added), this);
  g_signal_connect(webrtcbin_, "pad-added", G_CALLBACK(on_pad_added), this);
  g_signal_connect(webrtcbin_, "pad-removed", G_CALLBACK(on_pad_removed), this);
  g_signal_connect(webrtcbin_, "on-ice-candidate", G_CALLBACK(on_ice_candidate), this);
  g_signal_connect(webrtcbin_, "on-negotiation-needed", G_CALLBACK(on_negotiation_needed), this);
  for (const char *property : {"notify::signaling-state", "notify::ice-connection-state", "notify::ice-gathering-state",
                               "notify::connection-state"}) {
    g_signal_connect(webrtcbin_, property, G_CALLBACK(on_state_notify), this);
  }
  return gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

// webrtcbin makes its rtpbin when it is made itself, before any signal of
// ours could see it being added.
void GstPeerConnection::keep_rtpbin() {
  GstIterator *children = gst_bin_iterate_recurse(GST_BIN(webrtcbin_));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
    auto *element = GST_ELEMENT(g_value_get_object(&item));
    GstElementFactory *factory = gst_element_get_factory(element);
    if (factory != nullptr && std::strcmp(GST_OBJECT_NAME(factory), "rtpbin") == 0) {
      std::lock_guard lock(mutex_);
      rtpbin_.reset(GST_ELEMENT(gst_object_ref(element)));
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(children);
}

void GstPeerConnection::add_transceiver(sdk::MediaType type, sdk::TransceiverDirection direction) {
  static constexpr GstWebRTCRTPTransceiverDirection kDirections[] = {
      GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY,
      GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE};
  GstCaps *caps = type == sdk::MediaType::kVideo ? video_codec_preferences() : audio_codec_preferences();
  GstWebRTCRTPTransceiver *transceiver = nullptr;
  g_signal_emit_by_name(webrtcbin_, "add-transceiver", kDirections[static_cast<int>(direction)], caps, &transceiver);
  gst_caps_unref(caps);
  if (transceiver == nullptr) return;
  // Retransmission is worth it for video, where a lost packet costs a frame;
  // late audio is concealed instead.
  if (type == sdk::MediaType::kVideo) g_object_set(transceiver, "do-nack", TRUE, nullptr);
  gst_object_unref(transceiver);
  std::lock_guard lock(mutex_);
  transceiver_types_.push_back(type);
}

bool GstPeerConnection::has_transceiver(sdk::MediaType type) const {
  std::lock_guard lock(mutex_);
  return std::find(transceiver_types_.begin(), transceiver_types_.end(), type) != transceiver_types_.end();
}

void GstPeerConnection::create_offer(const sdk::OfferOptions &options, sdk::SessionDescriptionCompletion completion) {
  // Asking to receive a kind without a transceiver for it adds a
  // receive-only one, as the legacy offer options do.
  if (options.offer_to_receive_video && !has_transceiver(sdk::MediaType::kVideo)) {
    add_transceiver(sdk::MediaType::kVideo, sdk::TransceiverDirection::kRecvOnly);
  }
  if (options.offer_to_receive_audio && !has_transceiver(sdk::MediaType::kAudio)) {
    add_transceiver(sdk::MediaType::kAudio, sdk::TransceiverDirection::kRecvOnly);
  }
  GstPromise *promise = promise_with_handler([completion](const GstStructure *reply, const GError *error) {
    GstWebRTCSessionDescription *offer = nullptr;
    if (reply != nullptr && error == nullptr) {
      gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    }
    if (offer == nullptr) {
      completion(std::nullopt, error_from(error, "No offer was created"));
      return;
    }
    auto description = from_gst_description(offer);
    gst_webrtc_session_description_free(offer);
    completion(description, std::nullopt);
  });
  g_signal_emit_by_name(webrtcbin_, "create-offer", nullptr, promise);
  gst_promise_unref(promise);
}

void GstPeerConnection::set_local_description(const sdk::SessionDescription &description, sdk::Completion completion) {
  set_description("set-local-description", description, std::move(completion));
}

void GstPeerConnection::set_remote_description(const sdk::SessionDescription &description, sdk::Completion completion) {
  set_description("set-remote-description", description, std::move(completion));
}

void GstPeerConnection::set_description(const char *action, const sdk::SessionDescription &description,
                                        sdk::Completion completion) {
  GstWebRTCSessionDescription *gst_description = to_gst_description(description);
  if (gst_description == nullptr) {
    completion(sdk::Error{kErrorDomain, -1, "The SDP text could not be parsed"});
    return;
  }
  GstPromise *promise = promise_with_handler([completion](const GstStructure *, const GError *error) {
    completion(error != nullptr ? sdk::MaybeError(error_from(error, "")) : std::nullopt);
  });
  g_signal_emit_by_name(webrtcbin_, action, gst_description, promise);
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(gst_description);
}

void GstPeerConnection::add_ice_candidate(const sdk::IceCandidate &candidate, sdk::Completion completion) {
  const auto line = candidate_line(candidate.sdp);
  if (!line || candidate.mline_index < 0) {
    completion(sdk::Error{kErrorDomain, -1, "Invalid ICE candidate: " + candidate.sdp});
    return;
  }
  // webrtcbin queues the candidate (until the remote description is set) and
  // reports no result of its own.
  g_signal_emit_by_name(webrtcbin_, "add-ice-candidate", static_cast<guint>(candidate.mline_index), line->c_str());
  completion(std::nullopt);
}

sdk::IceConnectionState GstPeerConnection::ice_connection_state() const {
  // webrtcbin numbers the states as the W3C does.
  return read_enum<sdk::IceConnectionState>(webrtcbin_, "ice-connection-state");
}

void GstPeerConnection::get_stats(sdk::StatsCompletion completion) {
  GstPromise *promise = promise_with_handler([this, completion](const GstStructure *reply, const GError *) {
    sdk::StatsReport report = stats_from_reply(reply);
    add_receive_measurements(report, probes_.figures(), sender_reports(), g_get_monotonic_time() * 1000);
    if (const auto decode_time = video_decode_time()) add_decode_time(report, decode_time->totals());
    completion(report);
  });
  g_signal_emit_by_name(webrtcbin_, "get-stats", nullptr, promise);
  gst_promise_unref(promise);
}

void GstPeerConnection::match_sound_to_picture() {
  const int64_t now = g_get_monotonic_time() * 1000;
  {
    std::lock_guard lock(lip_sync_mutex_);
    if (now - last_skew_reading_ns_ < kSkewReadingIntervalNs) return;
    last_skew_reading_ns_ = now;
  }
  const auto skew = playout_skew_ms(probes_.figures(), sender_reports(), now);
  if (!skew) return;
  std::lock_guard lock(lip_sync_mutex_);
  const auto change = matcher_.add_skew(*skew);
  if (!change || !audio_hold_queue_ || !picture_hold_) return;
  const auto &[before, after, decided_on] = *change;
  if (after.sound_ms != before.sound_ms) {
    hold_audio_back(audio_hold_queue_.get(), static_cast<unsigned>(after.sound_ms));
    log_line("[PlumoReceiver] Sound held back %d ms to stay with the picture (avSkew(video-audio)=%.0fms)",
             after.sound_ms, decided_on);
  }
  if (after.picture_ms != before.picture_ms) {
    picture_hold_->set_hold(std::chrono::milliseconds(after.picture_ms));
    log_line("[PlumoReceiver] Picture held back %d ms to stay with the sound (avSkew(video-audio)=%.0fms)",
             after.picture_ms, decided_on);
  }
}

void GstPeerConnection::match_afresh() {
  matcher_ = LipSyncMatcher{};
  if (audio_hold_queue_) hold_audio_back(audio_hold_queue_.get(), 0);
  if (picture_hold_) picture_hold_->set_hold(std::chrono::milliseconds(0));
}

void GstPeerConnection::catch_up_if_delay_crept() {
  const int64_t now = g_get_monotonic_time() * 1000;
  {
    std::lock_guard lock(creep_mutex_);
    if (now - last_creep_reading_ns_ < kSkewReadingIntervalNs) return;
    last_creep_reading_ns_ = now;
  }
  const std::vector<JitterBufferFigures> jitter_buffers = probes_.figures();
  const auto skew = playout_skew_ms(jitter_buffers, sender_reports(), now);
  LatencyCreepGuard::Verdict verdict;
  {
    std::lock_guard lock(creep_mutex_);
    verdict = creep_guard_.add_reading(jitter_buffers, skew, now);
  }
  if (verdict.steady_levels) log_line("%s", steady_levels_line(*verdict.steady_levels).c_str());
  if (verdict.outcome) log_line("%s", outcome_line(*verdict.outcome).c_str());
  if (!verdict.correction) return;
  log_line("%s", correction_line(*verdict.correction).c_str());
  // Nothing waits in a buffer longer than its latency but a backlog.
  if (verdict.correction->stream == LatencyCreepGuard::Stream::kVideo) {
    probes_.catch_up(sdk::kVideoKind, static_cast<int64_t>(kVideoLatencyMs) * 1'000'000);
    // on_video_packets asks for a key frame if the catch-up dropped any.
    video_catching_up_ = true;
  } else {
    probes_.catch_up(sdk::kAudioKind, static_cast<int64_t>(kAudioLatencyMs) * 1'000'000);
  }
}

void GstPeerConnection::report_video_presented(int64_t timestamp_ns, int64_t presented_at_ns) {
  probes_.report_played(sdk::kVideoKind, timestamp_ns, presented_at_ns);
}

GObjectPtr<NiceAgent> GstPeerConnection::ice_agent() const { return ice_agent_of(webrtcbin_); }

sdk::MediaCounters GstPeerConnection::media_counters() const {
  return sdk::MediaCounters{packets_.load(), video_packets_.load(), sender_activity_.arrivals(remote_sources())};
}

void GstPeerConnection::request_key_frame() {
  GObjectPtr<GstPad> pad;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || !video_pad_) return;
    pad.reset(GST_PAD(gst_object_ref(video_pad_.get())));
  }
  // Travels up to the RTP session, which sends the sender a picture loss
  // indication, as the depayloader's own requests do; the pad's limiter
  // holds it back a while if another request went out just before.
  gst_pad_send_event(pad.get(), gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
}

std::shared_ptr<DecodeTimeMeter> GstPeerConnection::video_decode_time() const {
  std::lock_guard lock(mutex_);
  return decode_time_;
}

std::vector<SenderReport> GstPeerConnection::sender_reports() const {
  std::vector<SenderReport> reports;
  for (const auto &source : remote_sources()) {
    if (source.report) reports.push_back(*source.report);
  }
  return reports;
}

std::vector<SourceReading> GstPeerConnection::remote_sources() const {
  GObjectPtr<GstElement> rtpbin;
  {
    std::lock_guard lock(mutex_);
    if (rtpbin_) rtpbin.reset(GST_ELEMENT(gst_object_ref(rtpbin_.get())));
  }
  std::vector<SourceReading> readings;
  if (!rtpbin) return readings;
  // With max-bundle every stream shares the first session; look at each
  // session a transceiver could have made.
  for (guint session_id = 0; session_id < 2; ++session_id) {
    GObject *session = nullptr;
    g_signal_emit_by_name(rtpbin.get(), "get-internal-session", session_id, &session);
    if (session == nullptr) continue;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GValueArray *sources = nullptr;
    g_object_get(session, "sources", &sources, nullptr);
    for (guint i = 0; sources != nullptr && i < sources->n_values; ++i) {
      GObject *source = static_cast<GObject *>(g_value_get_object(g_value_array_get_nth(sources, i)));
      GstStructure *stats = nullptr;
      g_object_get(source, "stats", &stats, nullptr);
      gboolean internal = FALSE, have_sr = FALSE;
      guint ssrc = 0, rtp_time = 0;
      guint64 ntp_time = 0, packets_received = 0;
      // Our own source sends, it receives nothing.
      if (stats != nullptr && gst_structure_get_uint(stats, "ssrc", &ssrc) &&
          !(gst_structure_get_boolean(stats, "internal", &internal) && internal)) {
        SourceReading reading{ssrc, 0, std::nullopt};
        if (gst_structure_get_uint64(stats, "packets-received", &packets_received))
          reading.packets_received = packets_received;
        if (gst_structure_get_boolean(stats, "have-sr", &have_sr) && have_sr &&
            gst_structure_get_uint64(stats, "sr-ntptime", &ntp_time) &&
            gst_structure_get_uint(stats, "sr-rtptime", &rtp_time)) {
          reading.report = SenderReport{ssrc, ntp_time, rtp_time};
        }
        readings.push_back(reading);
      }
      if (stats != nullptr) gst_structure_free(stats);
    }
    if (sources != nullptr) g_value_array_free(sources);
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_object_unref(session);
  }
  return readings;
}

void GstPeerConnection::close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || !pipeline_) return;
    closed_ = true;
  }
  {
    // A held picture would hold up the stop below.
    std::lock_guard lock(lip_sync_mutex_);
    if (picture_hold_) picture_hold_->stop();
  }
  // Joins every streaming thread and webrtcbin's own; afterwards nothing of
  // this pipeline calls back.
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  transport_feedback_.detach();
  g_signal_handlers_disconnect_by_data(webrtcbin_, this);
  g_signal_handlers_disconnect_by_data(pipeline_.get(), this);
  GstBus *bus = gst_element_get_bus(pipeline_.get());
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  std::lock_guard lock(mutex_);
  receivers_.clear();
  rtpbin_.reset();
  video_pad_.reset();
  std::lock_guard lip_sync_lock(lip_sync_mutex_);
  audio_hold_queue_.reset();
  picture_hold_.reset();
}

std::optional<std::string> GstPeerConnection::mid_of(guint mline_index) const {
  GstWebRTCRTPTransceiver *transceiver = nullptr;
  g_signal_emit_by_name(webrtcbin_, "get-transceiver", static_cast<gint>(mline_index), &transceiver);
  if (transceiver == nullptr) return std::nullopt;
  gchar *mid = nullptr;
  g_object_get(transceiver, "mid", &mid, nullptr);
  gst_object_unref(transceiver);
  std::optional<std::string> result;
  if (mid != nullptr && *mid != '\0') result = mid;
  g_free(mid);
  return result;
}

// The remote track id from the "a=msid:<stream> <track>" line of the pad's
// m-line; the kind and m-line index when the sender gives none.
std::string GstPeerConnection::track_id_of(GstPad *pad, const char *kind) const {
  GstWebRTCRTPTransceiver *transceiver = nullptr;
  g_object_get(pad, "transceiver", &transceiver, nullptr);
  guint mline = 0;
  if (transceiver != nullptr) {
    g_object_get(transceiver, "mlineindex", &mline, nullptr);
    gst_object_unref(transceiver);
  }
  std::string track_id = std::string(kind) + "-" + std::to_string(mline);
  GstWebRTCSessionDescription *remote = nullptr;
  g_object_get(webrtcbin_, "remote-description", &remote, nullptr);
  if (remote == nullptr) return track_id;
  if (mline < gst_sdp_message_medias_len(remote->sdp)) {
    const char *msid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(remote->sdp, mline), "msid");
    const char *space = msid != nullptr ? std::strchr(msid, ' ') : nullptr;
    if (space != nullptr && space[1] != '\0') track_id = space + 1;
  }
  gst_webrtc_session_description_free(remote);
  return track_id;
}

void GstPeerConnection::on_pad_added(GstElement *, GstPad *pad, gpointer self_pointer) {
  auto *self = static_cast<GstPeerConnection *>(self_pointer);
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  GstCaps *caps = gst_pad_get_current_caps(pad);
  if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
  const GstStructure *structure = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
  const char *media = structure ? gst_structure_get_string(structure, "media") : nullptr;
  const char *encoding = structure ? gst_structure_get_string(structure, "encoding-name") : nullptr;
  const std::string kind = media ? media : "";
  const std::string encoding_name = encoding ? encoding : "";
  gst_caps_unref(caps);

  GstBin *bin = GST_BIN(self->pipeline_.get());
  const bool video = kind == sdk::kVideoKind;
  gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    video ? on_video_packets : on_packets, self, nullptr);
  if (video) {
    limit_key_frame_requests(pad, std::make_shared<KeyFrameRequestLimiter>());
    std::lock_guard lock(self->mutex_);
    self->video_pad_.reset(GST_PAD(gst_object_ref(pad)));
  }
  std::shared_ptr<sdk::MediaStreamTrack> track;
  if (video) {
    auto branch = link_video_branch(bin, pad, encoding_name, self->track_id_of(pad, sdk::kVideoKind));
    track = branch.track;
    {
      std::lock_guard lock(self->mutex_);
      self->decode_time_ = branch.decode_time;
    }
    if (branch.hold) {
      std::lock_guard lock(self->lip_sync_mutex_);
      self->picture_hold_ = branch.hold;
      self->match_afresh();
    }
  } else if (kind == sdk::kAudioKind) {
    GstElement *hold_queue = link_audio_branch(bin, pad, encoding_name, [self](int64_t pts_ns, int64_t heard_at_ns) {
      self->probes_.report_played(sdk::kAudioKind, pts_ns, heard_at_ns);
      self->match_sound_to_picture();
      self->catch_up_if_delay_crept();
    });
    if (hold_queue != nullptr) {
      track = std::make_shared<RemoteAudioTrack>(self->track_id_of(pad, sdk::kAudioKind));
      std::lock_guard lock(self->lip_sync_mutex_);
      self->audio_hold_queue_.reset(GST_ELEMENT(gst_object_ref(hold_queue)));
      self->match_afresh();
    }
  }
  if (!track) {
    log_line("[PlumoReceiver] No decoder for %s %s; the stream is discarded", kind.c_str(), encoding_name.c_str());
    link_discard_branch(bin, pad);
    return;
  }
  auto receiver = std::make_shared<GstRtpReceiver>(track);
  {
    std::lock_guard lock(self->mutex_);
    self->receivers_[pad] = receiver;
  }
  if (auto observer = self->observer_.lock()) observer->on_track_added(receiver);
}

void GstPeerConnection::on_pad_removed(GstElement *, GstPad *pad, gpointer self_pointer) {
  auto *self = static_cast<GstPeerConnection *>(self_pointer);
  std::shared_ptr<sdk::RtpReceiver> receiver;
  {
    std::lock_guard lock(self->mutex_);
    auto it = self->receivers_.find(pad);
    if (it == self->receivers_.end()) return;
    receiver = it->second;
    self->receivers_.erase(it);
  }
  if (auto observer = self->observer_.lock()) observer->on_track_removed(receiver);
}

void GstPeerConnection::on_ice_candidate(GstElement *, guint mline_index, gchar *candidate, gpointer self_pointer) {
  auto *self = static_cast<GstPeerConnection *>(self_pointer);
  const sdk::IceCandidate local{candidate, self->mid_of(mline_index), static_cast<int32_t>(mline_index)};
  if (auto observer = self->observer_.lock()) observer->on_ice_candidate(local);
}

void GstPeerConnection::on_negotiation_needed(GstElement *, gpointer self_pointer) {
  if (auto observer = static_cast<GstPeerConnection *>(self_pointer)->observer_.lock()) {
    observer->on_negotiation_needed();
  }
}

void GstPeerConnection::on_state_notify(GObject *webrtcbin, GParamSpec *property, gpointer self_pointer) {
  auto observer = static_cast<GstPeerConnection *>(self_pointer)->observer_.lock();
  if (!observer) return;
  GstElement *element = GST_ELEMENT(webrtcbin);
  const char *name = g_param_spec_get_name(property);
  if (std::strcmp(name, "signaling-state") == 0) {
    observer->on_signaling_change(to_signaling_state(read_enum<GstWebRTCSignalingState>(element, name)));
  } else if (std::strcmp(name, "ice-connection-state") == 0) {
    observer->on_ice_connection_change(read_enum<sdk::IceConnectionState>(element, name));
  } else if (std::strcmp(name, "ice-gathering-state") == 0) {
    observer->on_ice_gathering_change(read_enum<sdk::IceGatheringState>(element, name));
  } else if (std::strcmp(name, "connection-state") == 0) {
    observer->on_connection_change(read_enum<sdk::PeerConnectionState>(element, name));
  }
}

void GstPeerConnection::on_element_added(GstBin *, GstBin *, GstElement *element, gpointer self_pointer) {
  auto *self = static_cast<GstPeerConnection *>(self_pointer);
  GstElementFactory *factory = gst_element_get_factory(element);
  const char *factory_name = factory ? GST_OBJECT_NAME(factory) : "";
  if (std::strcmp(factory_name, "rtpjitterbuffer") != 0) return;
  self->probes_.instrument(element);
  retransmit_lost_video(element);
}

GstPadProbeReturn GstPeerConnection::on_packets(GstPad *, GstPadProbeInfo *info, gpointer self) {
  static_cast<GstPeerConnection *>(self)->packets_ += packet_count(info);
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn GstPeerConnection::on_video_packets(GstPad *, GstPadProbeInfo *info, gpointer self_pointer) {
  auto *self = static_cast<GstPeerConnection *>(self_pointer);
  const uint64_t count = packet_count(info);
  self->packets_ += count;
  self->video_packets_ += count;
  // The frames after dropped ones cannot be decoded without a new key
  // frame; a catch-up that found nothing to drop needs none.
  if (self->video_catching_up_) {
    if (const auto dropped = self->probes_.take_catch_up_result(sdk::kVideoKind)) {
      self->video_catching_up_ = false;
      if (*dropped > 0) self->request_key_frame();
    }
  }
  // Without sound the audio sink never reads the delays; video does too.
  self->catch_up_if_delay_crept();
  return GST_PAD_PROBE_OK;
}

GstBusSyncReply GstPeerConnection::on_bus_message(GstBus *, GstMessage *message, gpointer self_pointer) {
  auto *self = static_cast<GstPeerConnection *>(self_pointer);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
      GError *error = nullptr;
      gst_message_parse_error(message, &error, nullptr);
      log_line("[PlumoReceiver] Media pipeline error from %s: %s", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
               error ? error->message : "unknown");
      if (error != nullptr) g_error_free(error);
      break;
    }
    case GST_MESSAGE_WARNING: {
      // For one, an element that cannot keep to the latency asked of it.
      GError *warning = nullptr;
      gchar *details = nullptr;
      gst_message_parse_warning(message, &warning, &details);
      std::string detail_line = details ? details : "no details";
      std::replace(detail_line.begin(), detail_line.end(), '\n', ' ');
      log_line("[PlumoReceiver] Media pipeline warning from %s: %s (%s)", GST_OBJECT_NAME(GST_MESSAGE_SRC(message)),
               warning ? warning->message : "unknown", detail_line.c_str());
      if (warning != nullptr) g_error_free(warning);
      g_free(details);
      break;
    }
    case GST_MESSAGE_LATENCY:
      // A sink joined a live pipeline: spread the new latency from a thread
      // that holds no stream lock.
      gst_element_call_async(
          self->pipeline_.get(), [](GstElement *pipeline, gpointer) { gst_bin_recalculate_latency(GST_BIN(pipeline)); },
          nullptr, nullptr);
      break;
    default:
      break;
  }
  // Nobody reads this bus: a dropped message is ours to release.
  gst_message_unref(message);
  return GST_BUS_DROP;
}

}  // namespace plumo::gst
