/*
 * Builds a GStreamer pipeline that plays the phone's part: test picture and tone are encoded,
 * payloaded and fed to a webrtcbin, which answers the receiver's offer. Pad probes along the way
 * drop, stall and count what passes, and the public setters only arm state that those probes read
 * on streaming threads. That state and the caller's callbacks live in two shared blocks, and each
 * closure holds its own reference to one of them. The constructor therefore installs signals and
 * probes before it starts the pipeline, and the destructor turns the callbacks off before it stops
 * it.
 */
#include "loopback_sender.h"

#include <gst/rtp/rtp.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "receiver/sdk/gst/ice/ice_loopback.h"
#include "receiver/sdk/gst/session/promise_reply.h"

namespace plumo::testing {
namespace {

// Returns encoder, payloader and caps with no trailing link, since pipeline_description adds the
// one to webrtcbin. Each payloader's pt must equal the payload in the caps after it, or the two do
// not link. The names videoenc and videopay are looked up by install_probes. With 30 fps and
// 500000 bits per second, H264 gets "bitrate=500000 gop-size=30".
std::string video_description(SentVideoCodec codec, const SentPicture &picture) {
  const std::string bitrate = std::to_string(picture.bits_per_second);
  // A key frame a second, as the small picture always had.
  const std::string key_frame_distance = std::to_string(picture.fps);
  switch (codec) {
    case SentVideoCodec::kH264:
      // config-interval=-1 repeats the parameter sets with every IDR frame, so that a decoder can
      // start at whichever key frame it sees first.
      return "openh264enc name=videoenc complexity=low rate-control=bitrate bitrate=" + bitrate +
             " gop-size=" + key_frame_distance +
             " ! "
             "rtph264pay name=videopay config-interval=-1 aggregate-mode=zero-latency pt=102 ! "
             "application/x-rtp,media=video,encoding-name=H264,payload=102,clock-rate=90000";
    case SentVideoCodec::kVp8:
      return "vp8enc name=videoenc deadline=1 cpu-used=8 keyframe-max-dist=" + key_frame_distance +
             " target-bitrate=" + bitrate +
             " ! "
             "rtpvp8pay name=videopay pt=96 ! "
             "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";
    case SentVideoCodec::kVp9:
      return "vp9enc name=videoenc deadline=1 cpu-used=8 keyframe-max-dist=" + key_frame_distance +
             " target-bitrate=" + bitrate +
             " ! "
             "rtpvp9pay name=videopay pt=98 ! "
             "application/x-rtp,media=video,encoding-name=VP9,payload=98,clock-rate=90000";
  }
  return "";
}

// Both forms end in " ! " so that the next element can be appended directly. Only the moving form
// has an element named sentpicture, and it fixes I420 so that draw_bar finds brightness alone in
// plane 0.
std::string picture_source(const SentPicture &picture) {
  const std::string rate = "framerate=" + std::to_string(picture.fps) + "/1 ! ";
  const std::string size = "width=" + std::to_string(picture.width) + ",height=" + std::to_string(picture.height);
  if (!picture.moving) return "videotestsrc is-live=true pattern=smpte ! video/x-raw," + size + "," + rate;
  // The frozen picture's rate is the one asked downstream of it.
  return "videotestsrc num-buffers=1 pattern=smpte ! video/x-raw,format=I420," + size +
         " ! imagefreeze is-live=true name=sentpicture ! video/x-raw," + rate;
}

// Zero limits leave the sounddelay queue unbounded, so that its size never works against the delay
// set by delay_sound. The queue stands after the payloader: packets already carry their RTP time
// when they are held, which is what makes them late rather than merely shifted.
std::string pipeline_description(SentVideoCodec codec, const SentPicture &picture) {
  return "webrtcbin name=send bundle-policy=max-bundle " + picture_source(picture) + "videoconvert ! " +
         video_description(codec, picture) +
         " ! send. "
         "audiotestsrc is-live=true wave=sine ! audioconvert ! audioresample ! "
         "opusenc ! rtpopuspay name=audiopay pt=111 ! "
         "queue name=sounddelay max-size-buffers=0 max-size-bytes=0 max-size-time=0 ! "
         "application/"
         "x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 ! "
         "send.";
}

// Both names must exist, as neither lookup is checked. The caller owns the returned pad reference,
// which does not depend on the element reference dropped here.
GstPad *static_pad(GstElement *pipeline, const char *element_name, const char *pad_name) {
  GstElement *element = gst_bin_get_by_name(GST_BIN(pipeline), element_name);
  GstPad *pad = gst_element_get_static_pad(element, pad_name);
  gst_object_unref(element);
  return pad;
}

// Calls `visit` with every element made by `factory` inside `bin`.
template <typename Visit>
void for_each_made_by(GstBin *bin, const char *factory, Visit visit) {
  // The walk recurses because the elements asked for sit in bins nested inside webrtcbin.
  GstIterator *children = gst_bin_iterate_recurse(bin);
  GValue item = G_VALUE_INIT;
  while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
    auto *element = GST_ELEMENT(g_value_get_object(&item));
    GstElementFactory *element_factory = gst_element_get_factory(element);
    if (element_factory != nullptr && std::strcmp(GST_OBJECT_NAME(element_factory), factory) == 0) visit(element);
    // Resetting drops the iterator's reference to the element, so `visit` may use the pointer only
    // while it runs.
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(children);
}

// Paints a light bar, a sixteenth of the width, at the place of frame
// `index` on a writable copy of the probed (frozen) picture's buffer.
void draw_bar(GstPad *pad, GstPadProbeInfo *info, uint64_t index) {
  // Size and stride come from the negotiated caps. Without usable ones the frame passes unpainted.
  GstCaps *caps = gst_pad_get_current_caps(pad);
  GstVideoInfo video{};
  const bool known = caps != nullptr && gst_video_info_from_caps(&video, caps);
  if (caps != nullptr) gst_caps_unref(caps);
  if (!known) return;
  // The call gives up the probe's reference and may return a different buffer, so the result has
  // to go back into the probe info at once, before the mapping can fail and return. Otherwise the
  // pad would push a pointer it no longer owns.
  GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
  GST_PAD_PROBE_INFO_DATA(info) = buffer;
  GstVideoFrame frame;
  if (!gst_video_frame_map(&frame, &video, buffer, GST_MAP_WRITE)) return;
  const int width = GST_VIDEO_FRAME_COMP_WIDTH(&frame, 0);
  const int bar = std::max(1, width / 16);
  // The bar moves 8 pixels a frame and wraps before it would cross the right edge. At width 320
  // the bar is 20 wide and the modulus 301: frame 37 starts at 296, frame 38 at 304 % 301 = 3, and
  // the furthest start, 300, ends exactly at 320.
  const int left = static_cast<int>((index * 8) % static_cast<uint64_t>(width - bar + 1));
  auto *luma = static_cast<uint8_t *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
  const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
  for (int row = 0; row < GST_VIDEO_FRAME_COMP_HEIGHT(&frame, 0); ++row)
    std::memset(luma + row * stride + left, 235, bar);
  gst_video_frame_unmap(&frame);
}

}  // namespace

// The tests use these as parameterised test names, so each must be unique, non-empty and made of
// letters, digits or underscores.
const char *codec_name(SentVideoCodec codec) {
  switch (codec) {
    case SentVideoCodec::kH264:
      return "H264";
    case SentVideoCodec::kVp8:
      return "VP8";
    case SentVideoCodec::kVp9:
      return "VP9";
  }
  return "";
}

LoopbackSender::LoopbackSender(SentVideoCodec codec, const SentPicture &picture, AnswerHandler on_answer,
                               CandidateHandler on_candidate)
    : handlers_(std::make_shared<Handlers>()), losses_(std::make_shared<Losses>()) {
  // The callbacks are in place before anything that could call them exists.
  handlers_->on_answer = std::move(on_answer);
  handlers_->on_candidate = std::move(on_candidate);
  gst_init(nullptr, nullptr);
  GError *error = nullptr;
  pipeline_ = gst_parse_launch(pipeline_description(codec, picture).c_str(), &error);
  // The message is copied before the error that owns it is freed. The destructor does not run
  // after this throw, and need not: no GStreamer object is held yet.
  if (pipeline_ == nullptr) {
    const std::string message = error ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("sender pipeline: " + message);
  }
  webrtcbin_ = gst_bin_get_by_name(GST_BIN(pipeline_), "send");
  plumo::gst::gather_on_loopback_too(webrtcbin_);
  g_signal_connect_data(
      webrtcbin_, "on-ice-candidate", G_CALLBACK(+[](GstElement *, guint mline, gchar *candidate, gpointer data) {
        auto &handlers = **static_cast<std::shared_ptr<Handlers> *>(data);
        // The callback runs with the lock held. Once the destructor has taken the lock and cleared
        // `running`, none is in progress and none can begin.
        std::lock_guard lock(handlers.mutex);
        if (handlers.running) handlers.on_candidate(static_cast<int>(mline), candidate);
      }),
      new std::shared_ptr<Handlers>(handlers_),
      [](gpointer data, GClosure *) { delete static_cast<std::shared_ptr<Handlers> *>(data); },
      static_cast<GConnectFlags>(0));
  // A browser retransmits what the receiver NACKs; so does this sender.
  GArray *transceivers = nullptr;
  // The transceivers exist already, because parsing the description linked both payloaders to
  // webrtcbin. NACK has to be switched on before an answer is created, as the answer states it.
  g_signal_emit_by_name(webrtcbin_, "get-transceivers", &transceivers);
  for (guint i = 0; transceivers != nullptr && i < transceivers->len; ++i) {
    g_object_set(g_array_index(transceivers, GstWebRTCRTPTransceiver *, i), "do-nack", TRUE, nullptr);
  }
  if (transceivers != nullptr) g_array_unref(transceivers);
  // Sender reports tie RTP time to when media was captured, as a browser's
  // do, so that sound delayed on its way out reaches the receiver late.
  for_each_made_by(GST_BIN(webrtcbin_), "rtpbin", [this](GstElement *rtpbin) {
    g_object_set(rtpbin, "rtcp-sync-send-time", FALSE, nullptr);
    silence_reports_of(rtpbin);
  });
  install_probes();
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

// A silent sender sends no reports either: a receiver takes a sender's
// reports alone for one that is there with nothing to show.
void LoopbackSender::silence_reports_of(GstElement *rtpbin) {
  g_signal_connect_data(
      rtpbin, "pad-added", G_CALLBACK(+[](GstElement *, GstPad *pad, gpointer data) {
        // rtpbin makes its RTCP source pads on request, so the probe is attached as each one
        // appears instead of in install_probes.
        if (!g_str_has_prefix(GST_PAD_NAME(pad), "send_rtcp_src")) return;
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer losses) {
              return (*static_cast<std::shared_ptr<Losses> *>(losses))->silent ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
            },
            new std::shared_ptr<Losses>(*static_cast<std::shared_ptr<Losses> *>(data)),
            [](gpointer losses) { delete static_cast<std::shared_ptr<Losses> *>(losses); });
      }),
      new std::shared_ptr<Losses>(losses_),
      [](gpointer data, GClosure *) { delete static_cast<std::shared_ptr<Losses> *>(data); },
      static_cast<GConnectFlags>(0));
}

// The probes hold the losses themselves, so they outlive this object safely.
void LoopbackSender::install_probes() {
  // The callbacks capture nothing, as they must convert to plain C function pointers; their state
  // arrives through the data pointer. Each probe owns a separate heap-held shared_ptr, deleted
  // when the probe goes.
  const auto add = [this](const char *element, const char *pad_name, GstPadProbeType type,
                          GstPadProbeCallback callback) {
    GstPad *pad = static_pad(pipeline_, element, pad_name);
    gst_pad_add_probe(pad, type, callback, new std::shared_ptr<Losses>(losses_),
                      [](gpointer data) { delete static_cast<std::shared_ptr<Losses> *>(data); });
    gst_object_unref(pad);
  };
  // Payloaders push single packets and lists of them.
  const auto packets = static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST);
  add("audiopay", "src", packets, [](GstPad *, GstPadProbeInfo *, gpointer data) {
    return (*static_cast<std::shared_ptr<Losses> *>(data))->silent ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
  });
  add("videopay", "src", packets, [](GstPad *, GstPadProbeInfo *info, gpointer data) {
    Losses &losses = **static_cast<std::shared_ptr<Losses> *>(data);
    // Silence is tested first, so a pause or loss armed while the sender is silent stays armed
    // until packets flow again.
    if (losses.silent) return GST_PAD_PROBE_DROP;
    // Reading and clearing in one step makes an armed pause happen once, even if another is armed
    // meanwhile.
    if (const int64_t pause_ms = losses.next_video_pause_ms.exchange(0); pause_ms > 0) {
      // The sender's streaming thread itself waits, as behind a slow encoder.
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
      // Counted after the sleep, so a test that sees the count rise knows the pause is over.
      ++losses.video_pauses;
    }
    if (!losses.drop_next_video.exchange(false)) return GST_PAD_PROBE_OK;
    ++losses.dropped_video;
    // A lone packet is dropped whole. For a list, dropping the buffer would lose everything in it,
    // so one entry is taken out and the rest goes on.
    if ((GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) == 0) return GST_PAD_PROBE_DROP;
    // One packet out of the middle of a frame's list, so that the gap shows
    // at once.
    GstBufferList *list = gst_buffer_list_make_writable(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    // A list of five loses index 2. The payloader has already numbered the packets, so the
    // receiver sees a gap between 1 and 3.
    if (gst_buffer_list_length(list) > 0) gst_buffer_list_remove(list, gst_buffer_list_length(list) / 2, 1);
    GST_PAD_PROBE_INFO_DATA(info) = list;
    return GST_PAD_PROBE_OK;
  });
  // static_pad needs the element to exist, and a still picture has none of this name. The
  // reference serves only as that check and is dropped straight away.
  GstElement *moving_picture = gst_bin_get_by_name(GST_BIN(pipeline_), "sentpicture");
  if (moving_picture != nullptr) {
    gst_object_unref(moving_picture);
    add("sentpicture", "src", GST_PAD_PROBE_TYPE_BUFFER, [](GstPad *pad, GstPadProbeInfo *info, gpointer data) {
      draw_bar(pad, info, (*static_cast<std::shared_ptr<Losses> *>(data))->frames_painted++);
      return GST_PAD_PROBE_OK;
    });
  }
  add("videoenc", "src", GST_PAD_PROBE_TYPE_BUFFER, [](GstPad *, GstPadProbeInfo *, gpointer data) {
    ++(*static_cast<std::shared_ptr<Losses> *>(data))->frames_encoded;
    return GST_PAD_PROBE_OK;
  });
  // Key frame requests travel upstream and enter the encoder through its source pad, so counting
  // here shows that a request got as far as the encoder.
  add("videoenc", "src", GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, [](GstPad *, GstPadProbeInfo *info, gpointer data) {
    if (gst_video_event_is_force_key_unit(GST_PAD_PROBE_INFO_EVENT(info))) {
      ++(*static_cast<std::shared_ptr<Losses> *>(data))->key_frame_requests;
    }
    return GST_PAD_PROBE_OK;
  });
}

// Takes effect at the next packet or report. The encoder keeps running, and sound already in the
// sounddelay queue is past the probe that drops it.
void LoopbackSender::set_sending(bool sending) { losses_->silent = !sending; }

// The queue releases nothing until it holds this much time: 180 ms becomes 180000000 ns. Zero
// lifts the hold.
void LoopbackSender::delay_sound(std::chrono::milliseconds delay) {
  GstElement *queue = gst_bin_get_by_name(GST_BIN(pipeline_), "sounddelay");
  g_object_set(queue, "min-threshold-time", static_cast<guint64>(delay.count()) * GST_MSECOND, nullptr);
  gst_object_unref(queue);
}

// Arms a flag, not a count: two calls before the next video packet lose one packet.
void LoopbackSender::drop_next_video_packet() { losses_->drop_next_video = true; }

uint64_t LoopbackSender::dropped_video_packets() const { return losses_->dropped_video; }

// A second call before the pause begins replaces the first, and zero disarms it.
void LoopbackSender::pause_video_once(std::chrono::milliseconds pause) { losses_->next_video_pause_ms = pause.count(); }

unsigned LoopbackSender::video_pauses() const { return losses_->video_pauses; }

unsigned LoopbackSender::key_frame_requests() const { return losses_->key_frame_requests; }

// Counts buffers leaving the encoder, ahead of the probes that drop packets, so frames encoded
// during silence are included.
uint64_t LoopbackSender::frames_sent() const { return losses_->frames_encoded; }

// Finds only sessions that exist now, so call it once media flows. Each call connects another
// handler, and a second one would count every NACK twice.
void LoopbackSender::count_nacks() {
  for_each_made_by(GST_BIN(webrtcbin_), "rtpsession", [this](GstElement *element) {
    GObject *session = nullptr;
    g_object_get(element, "internal-session", &session, nullptr);
    if (session == nullptr) return;
    g_signal_connect_data(
        session, "on-feedback-rtcp",
        G_CALLBACK(+[](GObject *, guint type, guint fbtype, guint, guint, GstBuffer *, gpointer data) {
          // Requests for key frames are payload-specific feedback, another type, and are left out.
          // One NACK message may name several packets and still counts once.
          if (type == GST_RTCP_TYPE_RTPFB && fbtype == GST_RTCP_RTPFB_TYPE_NACK) {
            ++(*static_cast<std::shared_ptr<Losses> *>(data))->nacks;
          }
        }),
        new std::shared_ptr<Losses>(losses_),
        [](gpointer data, GClosure *) { delete static_cast<std::shared_ptr<Losses> *>(data); },
        static_cast<GConnectFlags>(0));
    // Reading the property returned a reference of its own.
    g_object_unref(session);
  });
}

unsigned LoopbackSender::nacks_received() const { return losses_->nacks; }

unsigned LoopbackSender::retransmitted_packets() const {
  unsigned packets = 0;
  for_each_made_by(GST_BIN(webrtcbin_), "rtprtxsend", [&packets](GstElement *element) {
    guint sent = 0;
    g_object_get(element, "num-rtx-packets", &sent, nullptr);
    packets += sent;
  });
  return packets;
}

LoopbackSender::~LoopbackSender() {
  {
    // The lock is released before the pipeline stops. Stopping waits for streaming threads, and
    // one of them could be waiting for this lock in a callback.
    std::lock_guard lock(handlers_->mutex);
    handlers_->running = false;
  }
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  // Handlers that ran before the stop released this lock last; taking it
  // orders their accesses before the frees below for ThreadSanitizer too,
  // which cannot see GStreamer's own thread joins.
  { std::lock_guard lock(handlers_->mutex); }
  // This is the reference taken by name in the constructor, separate from the one the pipeline
  // holds.
  gst_object_unref(webrtcbin_);
  gst_object_unref(pipeline_);
}

// Returns at once; the work goes on as a chain of promises: remote description set, answer
// created, local description set, on_answer called with the text. A callback that comes after
// destruction has begun is suppressed by `running`.
void LoopbackSender::answer_offer(const std::string &offer_sdp) {
  GstSDPMessage *sdp = nullptr;
  gst_sdp_message_new_from_text(offer_sdp.c_str(), &sdp);
  // The description takes over the parsed SDP, so freeing `offer` at the end frees both.
  GstWebRTCSessionDescription *offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, sdp);
  GstElement *webrtcbin = webrtcbin_;  // alive while its pipeline runs these promises
  GstPromise *remote_set =
      plumo::gst::promise_with_handler([webrtcbin, handlers = handlers_](const GstStructure *, const GError *) {
        GstPromise *answered =
            plumo::gst::promise_with_handler([webrtcbin, handlers](const GstStructure *reply, const GError *) {
              GstWebRTCSessionDescription *answer = nullptr;
              if (reply != nullptr)
                gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
              // A reply without an answer ends the chain here and on_answer is never called, so a
              // caller that waits needs a time limit.
              if (answer == nullptr) return;
              GstPromise *local_set = gst_promise_new();  // webrtcbin leaks its reply without one
              g_signal_emit_by_name(webrtcbin, "set-local-description", answer, local_set);
              gst_promise_unref(local_set);
              char *text = gst_sdp_message_as_text(answer->sdp);
              {
                std::lock_guard lock(handlers->mutex);
                if (handlers->running) handlers->on_answer(text);
              }
              g_free(text);
              gst_webrtc_session_description_free(answer);
            });
        g_signal_emit_by_name(webrtcbin, "create-answer", nullptr, answered);
        // Drops only the local reference; webrtcbin holds its own until it has replied.
        gst_promise_unref(answered);
      });
  g_signal_emit_by_name(webrtcbin_, "set-remote-description", offer, remote_set);
  gst_promise_unref(remote_set);
  gst_webrtc_session_description_free(offer);
}

void LoopbackSender::add_candidate(int mline_index, const std::string &candidate) {
  // The emission is variadic and converts nothing, so the arguments must already have the signal's
  // types, an unsigned int and a C string.
  g_signal_emit_by_name(webrtcbin_, "add-ice-candidate", static_cast<guint>(mline_index), candidate.c_str());
}

}  // namespace plumo::testing
