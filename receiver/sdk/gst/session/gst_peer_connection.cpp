#include "receiver/sdk/gst/session/gst_peer_connection.h"

#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "receiver/sdk/gst/codecs/video_retransmission.h"
#include "receiver/sdk/gst/ice/ice_agent.h"
#include "receiver/sdk/gst/ice/ice_loopback.h"
#include "receiver/sdk/gst/ice/ice_server_uris.h"
#include "receiver/sdk/gst/session/gst_rtp_receiver.h"
#include "receiver/sdk/gst/session/pad_wiring.h"
#include "receiver/sdk/gst/session/pipeline_bus.h"
#include "receiver/sdk/gst/session/promise_reply.h"
#include "receiver/sdk/gst/session/remote_sources.h"
#include "receiver/sdk/gst/stats/stats_conversion.h"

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
    : observer_(std::move(observer)),
      probes_(latency),
      playout_(probes_, latency, PlayoutSync::CatchUpAges{kVideoLatencyMs, kAudioLatencyMs},
               [this] { return sender_reports_of(remote_sources()); }) {}

GstPeerConnection::~GstPeerConnection() { close(); }

bool GstPeerConnection::start(const sdk::Configuration &configuration) {
  pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
  webrtcbin_ = gst_element_factory_make("webrtcbin", nullptr);
  if (!pipeline_ || webrtcbin_ == nullptr) return false;
  gst_bin_add(GST_BIN(pipeline_.get()), webrtcbin_);
  sdp_ = std::make_unique<SdpOperations>(webrtcbin_);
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

  watch_bus(pipeline_.get());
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
  sdp_->add_transceiver(type, direction);
}

void GstPeerConnection::create_offer(const sdk::OfferOptions &options, sdk::SessionDescriptionCompletion completion) {
  sdp_->create_offer(options, std::move(completion));
}

void GstPeerConnection::set_local_description(const sdk::SessionDescription &description, sdk::Completion completion) {
  sdp_->set_local_description(description, std::move(completion));
}

void GstPeerConnection::set_remote_description(const sdk::SessionDescription &description, sdk::Completion completion) {
  sdp_->set_remote_description(description, std::move(completion));
}

void GstPeerConnection::add_ice_candidate(const sdk::IceCandidate &candidate, sdk::Completion completion) {
  sdp_->add_ice_candidate(candidate, std::move(completion));
}

sdk::IceConnectionState GstPeerConnection::ice_connection_state() const {
  // webrtcbin numbers the states as the W3C does.
  return read_enum<sdk::IceConnectionState>(webrtcbin_, "ice-connection-state");
}

void GstPeerConnection::get_stats(sdk::StatsCompletion completion) {
  GstPromise *promise = promise_with_handler([this, completion](const GstStructure *reply, const GError *) {
    sdk::StatsReport report = stats_from_reply(reply);
    add_receive_measurements(report, probes_.figures(), sender_reports_of(remote_sources()),
                             g_get_monotonic_time() * 1000);
    if (const auto decode_time = video_decode_time()) add_decode_time(report, decode_time->totals());
    completion(report);
  });
  g_signal_emit_by_name(webrtcbin_, "get-stats", nullptr, promise);
  gst_promise_unref(promise);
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

std::vector<SourceReading> GstPeerConnection::remote_sources() const {
  GObjectPtr<GstElement> rtpbin;
  {
    std::lock_guard lock(mutex_);
    if (rtpbin_) rtpbin.reset(GST_ELEMENT(gst_object_ref(rtpbin_.get())));
  }
  return read_remote_sources(rtpbin.get());
}

void GstPeerConnection::close() {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || !pipeline_) return;
    closed_ = true;
  }
  // A held picture would hold up the stop below.
  playout_.stop();
  // Joins every streaming thread and webrtcbin's own; afterwards nothing of
  // this pipeline calls back.
  gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
  transport_feedback_.detach();
  g_signal_handlers_disconnect_by_data(webrtcbin_, this);
  g_signal_handlers_disconnect_by_data(pipeline_.get(), this);
  stop_watching_bus(pipeline_.get());
  std::lock_guard lock(mutex_);
  receivers_.clear();
  rtpbin_.reset();
  video_pad_.reset();
  playout_.release();
}

void GstPeerConnection::on_pad_added(GstElement *, GstPad *pad, gpointer self_pointer) {
  auto *self = static_cast<GstPeerConnection *>(self_pointer);
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  const PadMedia media = media_of(pad);
  const bool video = media.kind == sdk::kVideoKind;
  gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    video ? on_video_packets : on_packets, self, nullptr);
  const WiredPad wired =
      wire_source_pad(GST_BIN(self->pipeline_.get()), pad, media, self->sdp_->track_id_of(pad, media.kind.c_str()),
                      [self](int64_t pts_ns, int64_t heard_at_ns) {
                        self->probes_.report_played(sdk::kAudioKind, pts_ns, heard_at_ns);
                        self->playout_.read_if_due();
                      });
  if (video) {
    // Published once its key-frame requests pass the limiter.
    std::lock_guard lock(self->mutex_);
    self->video_pad_.reset(GST_PAD(gst_object_ref(pad)));
    self->decode_time_ = wired.decode_time;
  }
  if (wired.picture_hold) self->playout_.hold_pictures_with(wired.picture_hold);
  if (wired.sound_hold_queue != nullptr) self->playout_.hold_sound_with(wired.sound_hold_queue);
  if (!wired.track) return;
  auto receiver = std::make_shared<GstRtpReceiver>(wired.track);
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
  const sdk::IceCandidate local{candidate, self->sdp_->mid_of(mline_index), static_cast<int32_t>(mline_index)};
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
  if (self->playout_.video_catch_up_dropped_packets()) self->request_key_frame();
  // Without sound the audio sink never reads the delays; video does too.
  self->playout_.read_if_due();
  return GST_PAD_PROBE_OK;
}

}  // namespace plumo::gst
