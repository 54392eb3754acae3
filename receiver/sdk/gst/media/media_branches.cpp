#include "receiver/sdk/gst/media/media_branches.h"

#include <gst/app/gstappsink.h>

#include <vector>

#include "receiver/log.h"
#include "receiver/sdk/gst/media/audio_backlog_drain.h"
#include "receiver/sdk/gst/media/audio_output.h"
#include "receiver/sdk/gst/media/hardware_decoder_fallback.h"
#include "receiver/sdk/gst/media/video_decoder_choice.h"
#include "receiver/sdk/gst/timing/audio_playout_probe.h"

namespace plumo::gst {
namespace {

// A hardware decoder takes only the profiles and sizes its driver can do, and
// says so in caps that a depayloader's output (no profile, no size) does not
// fit: the codec's parser, where there is one, puts them in first. Software
// decoders go without it, as they always have.
struct VideoDecoding {
  const char *depayloader;
  const char *parser;  // before a hardware decoder; null for none
  VideoCodecDecoders decoders;
};

constexpr VideoDecoding kVideoDecodings[] = {
    {"rtph264depay", "h264parse", {"H264", "video/x-h264", "avdec_h264"}},
    {"rtpvp8depay", nullptr, {"VP8", "video/x-vp8", "vp8dec"}},
    {"rtpvp9depay", "vp9parse", {"VP9", "video/x-vp9", "vp9dec"}},
};

// How much sound the audio queue takes beyond what it holds back before it
// drops the oldest: a burst the jitter buffer lets go after a late packet.
constexpr unsigned kAudioBurstMs = 40;

GstElement *make(const char *factory) { return gst_element_factory_make(factory, nullptr); }

// Adds the elements (floating references) to the bin, links them in order
// behind `source` and starts them, last first. False if any is missing or
// cannot be linked.
bool add_chain(GstBin *bin, GstPad *source, const std::vector<GstElement *> &chain) {
  for (GstElement *element : chain) {
    if (element == nullptr) {
      for (GstElement *other : chain) {
        if (other == nullptr) continue;
        gst_element_set_state(other, GST_STATE_NULL);  // an opened decoder closes first
        gst_object_unref(gst_object_ref_sink(other));
      }
      return false;
    }
  }
  for (GstElement *element : chain) gst_bin_add(bin, element);
  for (size_t i = 1; i < chain.size(); ++i) {
    // Left in the bin unstarted: the pipeline's stop frees them.
    if (!gst_element_link(chain[i - 1], chain[i])) return false;
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) gst_element_sync_state_with_parent(*it);
  GstPad *sink = gst_element_get_static_pad(chain.front(), "sink");
  const bool linked = gst_pad_link(source, sink) == GST_PAD_LINK_OK;
  gst_object_unref(sink);
  return linked;
}

GstElement *make_depayloader(const char *factory) {
  GstElement *depayloader = make(factory);
  if (depayloader != nullptr) g_object_set(depayloader, "request-keyframe", TRUE, "wait-for-keyframe", TRUE, nullptr);
  return depayloader;
}

}  // namespace

VideoBranch link_video_branch(GstBin *bin, GstPad *source, const std::string &encoding, const std::string &track_id) {
  for (const auto &decoding : kVideoDecodings) {
    if (g_ascii_strcasecmp(encoding.c_str(), decoding.decoders.encoding) != 0) continue;
    const auto decoder = open_video_decoder(decoding.decoders);
    if (!decoder) return {};
    log_line("[PlumoReceiver] Video decoder %s (%s)", decoder->factory.c_str(), decoder->reason.c_str());
    GstElement *sink = make("appsink");
    if (sink != nullptr) {
      GstCaps *i420 = gst_caps_from_string("video/x-raw,format=I420");
      g_object_set(sink, "sync", FALSE, "async", FALSE, "drop", TRUE, "max-buffers", 1u, "caps", i420, nullptr);
      gst_caps_unref(i420);
    }
    auto track = std::make_shared<GstVideoTrack>(track_id);
    if (sink != nullptr) track->connect(GST_APP_SINK(sink));
    std::vector<GstElement *> chain{make_depayloader(decoding.depayloader)};
    // Without its parser a hardware decoder may refuse the caps, and then hands over to software.
    GstElement *parser = decoder->hardware && decoding.parser != nullptr ? make(decoding.parser) : nullptr;
    if (parser != nullptr) chain.push_back(parser);
    GstElement *decoding_element =
        decoder->hardware ? with_software_fallback(*decoder, decoding.decoders) : decoder->element;
    chain.push_back(decoding_element);
    auto decode_time = decoding_element != nullptr ? DecodeTimeMeter::watch(decoding_element) : nullptr;
    GstElement *convert = make("videoconvert");
    chain.push_back(convert);
    chain.push_back(sink);
    if (!add_chain(bin, source, chain)) return {};
    return {track, PictureHold::attach(bin, convert, sink), decode_time};
  }
  return {};
}

GstElement *link_audio_branch(GstBin *bin, GstPad *source, const std::string &encoding, AudioPlayedCallback on_played) {
  if (g_ascii_strcasecmp(encoding.c_str(), "OPUS") != 0) return nullptr;
  GstElement *decoder = keep_decoding_through_errors(make("opusdec"));
  // Concealment, but no in-band FEC: opusdec would hold every packet back until the next one
  // arrives, a packet's time (20 ms) added to all sound to mend the rare lost one.
  if (decoder != nullptr) g_object_set(decoder, "plc", TRUE, "use-inband-fec", FALSE, nullptr);
  GstElement *output = make_audio_output();
  watch_audio_playout(output, std::move(on_played));
  // Keeps the jitter buffer's thread from waiting on a full device buffer (its delay figure would
  // count the wait); when the sender's clock runs ahead of the device's, the oldest sound goes.
  // It is also where sound is held back to wait for a slower picture, and where sound that only
  // waits for a full device buffer is skipped.
  GstElement *decoupling = make("queue");
  if (decoupling != nullptr) {
    g_object_set(decoupling, "max-size-buffers", 0u, "max-size-bytes", 0u, nullptr);
    gst_util_set_object_arg(G_OBJECT(decoupling), "leaky", "downstream");
    hold_audio_back(decoupling, 0);
    drain_audio_backlog(decoupling);
  }
  const bool linked = add_chain(
      bin, source, {decoupling, make("rtpopusdepay"), decoder, make("audioconvert"), make("audioresample"), output});
  gst_object_unref(output);
  return linked ? decoupling : nullptr;
}

void hold_audio_back(GstElement *queue, unsigned hold_ms) {
  // Sound leaves only once `hold_ms` of it is queued; room above that keeps
  // a burst from the jitter buffer, and drops the oldest beyond it.
  g_object_set(queue, "min-threshold-time", static_cast<GstClockTime>(hold_ms) * GST_MSECOND, "max-size-time",
               static_cast<GstClockTime>(hold_ms + kAudioBurstMs) * GST_MSECOND, nullptr);
}

void link_discard_branch(GstBin *bin, GstPad *source) {
  GstElement *sink = make("fakesink");
  g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
  add_chain(bin, source, {sink});
}

}  // namespace plumo::gst
