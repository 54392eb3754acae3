#include "loopback_sender.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <stdexcept>

#include "receiver/sdk/gst/ice_loopback.h"
#include "receiver/sdk/gst/promise_reply.h"

namespace plumo::testing {
namespace {

std::string pipeline_description(SentVideoCodec codec) {
  const std::string video = codec == SentVideoCodec::kH264
                                ? "openh264enc complexity=low rate-control=bitrate bitrate=800000 "
                                  "gop-size=30 ! "
                                  "rtph264pay config-interval=-1 aggregate-mode=zero-latency pt=102 "
                                  "! "
                                  "application/"
                                  "x-rtp,media=video,encoding-name=H264,payload=102,clock-rate=90000"
                                : "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=30 "
                                  "target-bitrate=800000 ! rtpvp8pay pt=96 ! "
                                  "application/"
                                  "x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";
  return "webrtcbin name=send bundle-policy=max-bundle "
         "videotestsrc is-live=true pattern=smpte ! "
         "video/x-raw,width=320,height=240,framerate=30/1 ! "
         "videoconvert ! " +
         video +
         " ! send. "
         "audiotestsrc is-live=true wave=sine ! audioconvert ! audioresample ! "
         "opusenc ! rtpopuspay pt=111 ! "
         "application/"
         "x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000 ! "
         "send.";
}

}  // namespace

LoopbackSender::LoopbackSender(SentVideoCodec codec, AnswerHandler on_answer, CandidateHandler on_candidate)
    : handlers_(std::make_shared<Handlers>()) {
  handlers_->on_answer = std::move(on_answer);
  handlers_->on_candidate = std::move(on_candidate);
  gst_init(nullptr, nullptr);
  GError *error = nullptr;
  pipeline_ = gst_parse_launch(pipeline_description(codec).c_str(), &error);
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
        std::lock_guard lock(handlers.mutex);
        if (handlers.running) handlers.on_candidate(static_cast<int>(mline), candidate);
      }),
      new std::shared_ptr<Handlers>(handlers_),
      [](gpointer data, GClosure *) { delete static_cast<std::shared_ptr<Handlers> *>(data); },
      static_cast<GConnectFlags>(0));
  gst_element_set_state(pipeline_, GST_STATE_PLAYING);
}

LoopbackSender::~LoopbackSender() {
  {
    std::lock_guard lock(handlers_->mutex);
    handlers_->running = false;
  }
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  // Handlers that ran before the stop released this lock last; taking it
  // orders their accesses before the frees below for ThreadSanitizer too,
  // which cannot see GStreamer's own thread joins.
  { std::lock_guard lock(handlers_->mutex); }
  gst_object_unref(webrtcbin_);
  gst_object_unref(pipeline_);
}

void LoopbackSender::answer_offer(const std::string &offer_sdp) {
  GstSDPMessage *sdp = nullptr;
  gst_sdp_message_new_from_text(offer_sdp.c_str(), &sdp);
  GstWebRTCSessionDescription *offer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, sdp);
  GstElement *webrtcbin = webrtcbin_;  // alive while its pipeline runs these promises
  GstPromise *remote_set =
      plumo::gst::promise_with_handler([webrtcbin, handlers = handlers_](const GstStructure *, const GError *) {
        GstPromise *answered =
            plumo::gst::promise_with_handler([webrtcbin, handlers](const GstStructure *reply, const GError *) {
              GstWebRTCSessionDescription *answer = nullptr;
              if (reply != nullptr)
                gst_structure_get(reply, "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &answer, nullptr);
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
        gst_promise_unref(answered);
      });
  g_signal_emit_by_name(webrtcbin_, "set-remote-description", offer, remote_set);
  gst_promise_unref(remote_set);
  gst_webrtc_session_description_free(offer);
}

void LoopbackSender::add_candidate(int mline_index, const std::string &candidate) {
  g_signal_emit_by_name(webrtcbin_, "add-ice-candidate", static_cast<guint>(mline_index), candidate.c_str());
}

}  // namespace plumo::testing
