// gst_phone: the glass-to-glass benchmark's light phone for high frame rates.
// A browser that draws and encodes a full-HD canvas 60 times a second in
// software is itself the bottleneck, so this phone is a GStreamer pipeline: a
// still test picture under a moving bar, stamped each frame with the same
// stripe the browser phone draws (the wall-clock time it left the source and
// its frame number), encoded at the encoders' real-time settings (x264
// zero-latency, VP8 real-time deadline), and sound: an Opus tone that beeps
// for 100 ms once a second. It answers a receiver's offer with its own
// webrtcbin; the signaling goes through whoever runs it (bench/glass/gst-phone.js,
// which stands in for the phone on the backend simulator's session socket).
// One JSON object per line:
//   stdin:  {"type":"offer","sdp":...}, {"type":"candidate","candidate":...,"sdpMLineIndex":N},
//           {"type":"status"}
//   stdout: {"type":"answer","sdp":...}, {"type":"candidate",...}, and for each status request
//           {"type":"status","framesDrawn","framesSent","bytesSent","keyFrameRequests","codec","width",
//            "height","fps","connectionState","beepStarts":[Unix ms...]}
// It ends at the end of stdin, on SIGTERM or SIGINT.
//
// usage: gst_phone --codec H264|VP8 --width W --height H --fps F --bitrate BITS_PER_SECOND
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "json_lines.h"
#include "receiver/sdk/gst/ice/ice_loopback.h"
#include "stripe_painter.h"

namespace {

constexpr int kAudioRate = 48000;
constexpr int kBeepSamples = kAudioRate / 10;  // 100 ms of every second
constexpr size_t kKeptBeeps = 600;

struct Settings {
  std::string codec;
  int width = 0;
  int height = 0;
  int fps = 0;
  int bitrate = 0;
};

// Written by streaming threads, read by the main thread.
struct Counters {
  std::atomic<uint64_t> frames_drawn = 0;
  std::atomic<uint64_t> frames_sent = 0;
  std::atomic<uint64_t> bytes_sent = 0;
  std::atomic<unsigned> key_frame_requests = 0;
  uint64_t samples = 0;  // the audio thread's alone
  std::mutex beeps_mutex;
  std::deque<int64_t> beep_starts_ms;
};

struct Phone {
  Settings settings;
  Counters counters;
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;
};

[[noreturn]] void Usage(const std::string& problem) {
  std::fprintf(stderr,
               "gst_phone: %s\nusage: gst_phone --codec H264|VP8 --width W --height H --fps F --bitrate "
               "BITS_PER_SECOND\n",
               problem.c_str());
  std::exit(2);
}

Settings ParseSettings(int argc, char** argv) {
  Settings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    const int number = std::atoi(value.c_str());
    if (name == "--codec") {
      settings.codec = value;
    } else if (name == "--width") {
      settings.width = number;
    } else if (name == "--height") {
      settings.height = number;
    } else if (name == "--fps") {
      settings.fps = number;
    } else if (name == "--bitrate") {
      settings.bitrate = number;
    } else {
      Usage("unknown option " + name);
    }
  }
  if (settings.codec != "H264" && settings.codec != "VP8") Usage("--codec takes H264 or VP8");
  if (settings.width <= 0 || settings.height <= 0 || settings.fps <= 0 || settings.bitrate <= 0) {
    Usage("--width, --height, --fps and --bitrate take positive whole numbers");
  }
  return settings;
}

// How well an offered payload type suits the codec we send: H.264 with
// packetization mode 1 and the constrained baseline profile first (what the
// encoder makes), then any other mode-1 H.264; higher is better, 0 unusable.
int Suitability(const GstStructure* caps, const std::string& codec) {
  const char* name = gst_structure_get_string(caps, "encoding-name");
  if (name == nullptr || g_ascii_strcasecmp(name, codec.c_str()) != 0) return 0;
  if (codec != "H264") return 1;
  const char* mode = gst_structure_get_string(caps, "packetization-mode");
  if (mode == nullptr || std::strcmp(mode, "1") != 0) return 0;
  // The SDP's profile-level-id comes as a profile name.
  const char* profile = gst_structure_get_string(caps, "profile");
  return profile != nullptr && std::strcmp(profile, "constrained-baseline") == 0 ? 2 : 1;
}

// The offer's best payload type of `media_kind` for `codec`, if any.
std::optional<int> ChosenPayload(const GstSDPMessage* sdp, const char* media_kind, const std::string& codec) {
  std::optional<int> chosen;
  int best = 0;
  for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
    const GstSDPMedia* media = gst_sdp_message_get_media(sdp, m);
    if (std::strcmp(gst_sdp_media_get_media(media), media_kind) != 0) continue;
    for (guint f = 0; f < gst_sdp_media_formats_len(media); ++f) {
      const int pt = std::atoi(gst_sdp_media_get_format(media, f));
      GstCaps* caps = gst_sdp_media_get_caps_from_media(media, pt);
      if (caps == nullptr) continue;
      const int suitability = Suitability(gst_caps_get_structure(caps, 0), codec);
      gst_caps_unref(caps);
      if (suitability > best) {
        best = suitability;
        chosen = pt;
      }
    }
  }
  return chosen;
}

std::string VideoBranch(const Settings& s, int pt) {
  const std::string size = "width=" + std::to_string(s.width) + ",height=" + std::to_string(s.height);
  const std::string source =
      "videotestsrc num-buffers=1 pattern=smpte ! video/x-raw,format=I420," + size +
      " ! imagefreeze is-live=true name=picture ! video/x-raw,framerate=" + std::to_string(s.fps) + "/1 ! ";
  // Key frames every ten seconds and whenever the receiver asks, as a phone's encoder makes them.
  const std::string key_frames = std::to_string(10 * s.fps);
  const std::string payload = std::to_string(pt);
  if (s.codec == "H264") {
    return source +
           "x264enc name=videoenc tune=zerolatency speed-preset=ultrafast bitrate=" + std::to_string(s.bitrate / 1000) +
           " key-int-max=" + key_frames +
           " ! video/x-h264,profile=constrained-baseline ! rtph264pay config-interval=-1 aggregate-mode=zero-latency "
           "pt=" +
           payload + " ! application/x-rtp,media=video,encoding-name=H264,payload=" + payload +
           ",clock-rate=90000 ! send. ";
  }
  return source + "vp8enc name=videoenc deadline=1 cpu-used=8 threads=4 end-usage=cbr target-bitrate=" +
         std::to_string(s.bitrate) + " keyframe-max-dist=" + key_frames + " ! rtpvp8pay pt=" + payload +
         " ! application/x-rtp,media=video,encoding-name=VP8,payload=" + payload + ",clock-rate=90000 ! send. ";
}

std::string AudioBranch(int pt) {
  const std::string payload = std::to_string(pt);
  return "audiotestsrc name=tone is-live=true wave=sine freq=440 volume=0.5 samplesperbuffer=480 ! "
         "audio/x-raw,format=S16LE,rate=48000,channels=1 ! audioconvert ! audioresample ! opusenc ! "
         "rtpopuspay pt=" +
         payload + " ! application/x-rtp,media=audio,encoding-name=OPUS,payload=" + payload +
         ",clock-rate=48000 ! send. ";
}

int64_t WallMs() { return g_get_real_time() / 1000; }

// The picture's source thread: stamps and moves each frame as it leaves for the encoder.
GstPadProbeReturn OnPicture(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
  auto* phone = static_cast<Phone*>(data);
  GstCaps* caps = gst_pad_get_current_caps(pad);
  GstVideoInfo video{};
  const bool known = caps != nullptr && gst_video_info_from_caps(&video, caps);
  if (caps != nullptr) gst_caps_unref(caps);
  if (!known) return GST_PAD_PROBE_OK;
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE)) return GST_PAD_PROBE_OK;
  const auto plane = [&frame](int index) {
    return plumo::bench::Plane{static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, index)),
                               GST_VIDEO_FRAME_PLANE_STRIDE(&frame, index), GST_VIDEO_FRAME_COMP_WIDTH(&frame, index),
                               GST_VIDEO_FRAME_COMP_HEIGHT(&frame, index)};
  };
  const uint64_t number = ++phone->counters.frames_drawn;
  plumo::bench::PaintBar(plane(0), number);
  plumo::bench::PaintStripe(plane(0), plane(1), plane(2), static_cast<uint32_t>(WallMs()),
                            static_cast<uint32_t>(number));
  gst_video_frame_unmap(&frame);
  return GST_PAD_PROBE_OK;
}

// The tone's source thread: silence but for the first tenth of every second
// of samples, each beep's start kept on the wall clock.
GstPadProbeReturn OnTone(GstPad*, GstPadProbeInfo* info, gpointer data) {
  Counters& counters = static_cast<Phone*>(data)->counters;
  GstBuffer* buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) return GST_PAD_PROBE_OK;
  const int64_t now_us = g_get_real_time();
  auto* samples = reinterpret_cast<int16_t*>(map.data);
  const size_t count = map.size / sizeof(int16_t);
  for (size_t i = 0; i < count; ++i, ++counters.samples) {
    const uint64_t phase = counters.samples % kAudioRate;
    if (phase == 0) {
      std::lock_guard lock(counters.beeps_mutex);
      counters.beep_starts_ms.push_back((now_us + static_cast<int64_t>(i) * 1000000 / kAudioRate) / 1000);
      if (counters.beep_starts_ms.size() > kKeptBeeps) counters.beep_starts_ms.pop_front();
    }
    if (phase >= kBeepSamples) samples[i] = 0;
  }
  gst_buffer_unmap(buffer, &map);
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn OnEncoded(GstPad*, GstPadProbeInfo* info, gpointer data) {
  Counters& counters = static_cast<Phone*>(data)->counters;
  ++counters.frames_sent;
  counters.bytes_sent += gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info));
  return GST_PAD_PROBE_OK;
}

GstPadProbeReturn OnEncoderEvent(GstPad*, GstPadProbeInfo* info, gpointer data) {
  if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info))) {
    ++static_cast<Phone*>(data)->counters.key_frame_requests;
  }
  return GST_PAD_PROBE_OK;
}

void Probe(GstElement* pipeline, const char* element_name, GstPadProbeType type, GstPadProbeCallback callback,
           Phone* phone) {
  GstElement* element = gst_bin_get_by_name(GST_BIN(pipeline), element_name);
  if (element == nullptr) return;
  GstPad* pad = gst_element_get_static_pad(element, "src");
  gst_pad_add_probe(pad, type, callback, phone, nullptr);
  gst_object_unref(pad);
  gst_object_unref(element);
}

// webrtcbin's thread.
void OnIceCandidate(GstElement*, guint mline, gchar* candidate, gpointer) {
  if (candidate == nullptr || candidate[0] == '\0') return;
  plumo::bench::EmitLine({{"type", "candidate"}, {"candidate", candidate}, {"sdpMLineIndex", mline}});
}

// webrtcbin's thread.
void OnAnswerCreated(GstPromise* promise, gpointer data) {
  auto* phone = static_cast<Phone*>(data);
  GstWebRTCSessionDescription* answer = nullptr;
  const GstStructure* reply = gst_promise_get_reply(promise);
  if (reply != nullptr) gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
  gst_promise_unref(promise);
  if (answer == nullptr) {
    std::fprintf(stderr, "gst_phone: no answer to the offer\n");
    return;
  }
  g_signal_emit_by_name(phone->webrtc, "set-local-description", answer, nullptr);
  gchar* text = gst_sdp_message_as_text(answer->sdp);
  plumo::bench::EmitLine({{"type", "answer"}, {"sdp", text}});
  g_free(text);
  gst_webrtc_session_description_free(answer);
}

// webrtcbin's thread.
void OnOfferSet(GstPromise* promise, gpointer data) {
  gst_promise_unref(promise);
  auto* phone = static_cast<Phone*>(data);
  g_signal_emit_by_name(phone->webrtc, "create-answer", nullptr,
                        gst_promise_new_with_change_func(OnAnswerCreated, phone, nullptr));
}

void StopSending(Phone& phone) {
  if (phone.pipeline == nullptr) return;
  gst_element_set_state(phone.pipeline, GST_STATE_NULL);
  gst_object_unref(phone.webrtc);
  gst_object_unref(phone.pipeline);
  phone.webrtc = nullptr;
  phone.pipeline = nullptr;
}

// Builds the pipeline for the offer's payload types and answers it. A new
// offer starts anew, as a phone answers each offer with a new connection.
void AnswerOffer(Phone& phone, const std::string& offer_text) {
  StopSending(phone);
  std::fprintf(stderr, "gst_phone: answering an offer\n");
  GstSDPMessage* sdp = nullptr;
  gst_sdp_message_new_from_text(offer_text.c_str(), &sdp);
  const std::optional<int> video = ChosenPayload(sdp, "video", phone.settings.codec);
  const std::optional<int> audio = ChosenPayload(sdp, "audio", "OPUS");
  if (!video) {
    gst_sdp_message_free(sdp);
    throw std::runtime_error("the offer has no " + phone.settings.codec + " video");
  }
  // Sound only where the receiver takes it (the floor offers video alone).
  const std::string description = "webrtcbin name=send bundle-policy=max-bundle " +
                                  VideoBranch(phone.settings, *video) + (audio ? AudioBranch(*audio) : "");
  GError* error = nullptr;
  phone.pipeline = gst_parse_launch(description.c_str(), &error);
  if (phone.pipeline == nullptr) {
    const std::string message = error != nullptr ? error->message : "unknown";
    g_clear_error(&error);
    gst_sdp_message_free(sdp);
    throw std::runtime_error("pipeline: " + message);
  }
  phone.webrtc = gst_bin_get_by_name(GST_BIN(phone.pipeline), "send");
  plumo::gst::gather_on_loopback_too(phone.webrtc);
  g_signal_connect(phone.webrtc, "on-ice-candidate", G_CALLBACK(OnIceCandidate), nullptr);
  // A phone retransmits what the receiver NACKs.
  GArray* transceivers = nullptr;
  g_signal_emit_by_name(phone.webrtc, "get-transceivers", &transceivers);
  for (guint i = 0; transceivers != nullptr && i < transceivers->len; ++i) {
    g_object_set(g_array_index(transceivers, GstWebRTCRTPTransceiver*, i), "do-nack", TRUE, nullptr);
  }
  if (transceivers != nullptr) g_array_unref(transceivers);
  // Sender reports tie RTP time to when the media was captured, as a browser's do.
  GstIterator* children = gst_bin_iterate_recurse(GST_BIN(phone.webrtc));
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
    GObject* child = G_OBJECT(g_value_get_object(&item));
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(child), "rtcp-sync-send-time") != nullptr) {
      g_object_set(child, "rtcp-sync-send-time", FALSE, nullptr);
    }
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(children);
  Probe(phone.pipeline, "picture", GST_PAD_PROBE_TYPE_BUFFER, OnPicture, &phone);
  Probe(phone.pipeline, "tone", GST_PAD_PROBE_TYPE_BUFFER, OnTone, &phone);
  Probe(phone.pipeline, "videoenc", GST_PAD_PROBE_TYPE_BUFFER, OnEncoded, &phone);
  Probe(phone.pipeline, "videoenc", GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, OnEncoderEvent, &phone);
  gst_element_set_state(phone.pipeline, GST_STATE_PLAYING);
  GstWebRTCSessionDescription* offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, sdp);
  g_signal_emit_by_name(phone.webrtc, "set-remote-description", offer,
                        gst_promise_new_with_change_func(OnOfferSet, &phone, nullptr));
  gst_webrtc_session_description_free(offer);
}

// webrtcbin's connection state in the browser's words ("new", "connecting", "connected", ...).
std::string ConnectionState(GstElement* webrtc) {
  if (webrtc == nullptr) return "new";
  GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
  g_object_get(webrtc, "connection-state", &state, nullptr);
  GEnumClass* states = static_cast<GEnumClass*>(g_type_class_ref(GST_TYPE_WEBRTC_PEER_CONNECTION_STATE));
  const GEnumValue* value = g_enum_get_value(states, state);
  const std::string name = value != nullptr ? value->value_nick : "unknown";
  g_type_class_unref(states);
  return name;
}

nlohmann::json Status(Phone& phone) {
  Counters& counters = phone.counters;
  nlohmann::json beeps = nlohmann::json::array();
  {
    std::lock_guard lock(counters.beeps_mutex);
    for (const int64_t start : counters.beep_starts_ms) beeps.push_back(start);
  }
  return {{"type", "status"},
          {"framesDrawn", counters.frames_drawn.load()},
          {"framesSent", counters.frames_sent.load()},
          {"bytesSent", counters.bytes_sent.load()},
          {"keyFrameRequests", counters.key_frame_requests.load()},
          {"connectionState", ConnectionState(phone.webrtc)},
          {"codec", phone.settings.codec},
          {"width", phone.settings.width},
          {"height", phone.settings.height},
          {"fps", phone.settings.fps},
          {"beepStarts", beeps}};
}

void Apply(Phone& phone, const nlohmann::json& message) {
  const std::string type = message.at("type");
  if (type == "offer") {
    AnswerOffer(phone, message.at("sdp").get<std::string>());
  } else if (type == "candidate") {
    if (phone.webrtc == nullptr) throw std::runtime_error("candidate before the offer");
    const guint mline = message.at("sdpMLineIndex");
    g_signal_emit_by_name(phone.webrtc, "add-ice-candidate", mline, message.at("candidate").get<std::string>().c_str());
  } else if (type == "status") {
    plumo::bench::EmitLine(Status(phone));
  }
}

}  // namespace

int main(int argc, char** argv) {
  gst_init(&argc, &argv);
  Phone phone;
  phone.settings = ParseSettings(argc, argv);
  plumo::bench::RunOnInputLines("gst_phone", [&phone](const nlohmann::json& message) { Apply(phone, message); });
  StopSending(phone);
  return 0;
}
