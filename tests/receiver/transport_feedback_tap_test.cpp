// The feedback tap on a real rtpbin whose session has its own transport-wide
// feedback turned on by the caps, as webrtcbin's is: our feedback leaves in
// the session's RTCP and reports a late packet received, and the session
// never sees the transport-wide number. RTCP is of reduced size, as
// webrtcbin negotiates it.
#include "receiver/sdk/gst/feedback/transport_feedback_tap.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/rtp/gstrtcpbuffer.h>
#include <gst/rtp/gstrtpbuffer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <vector>

#include "receiver/sdk/gst/codecs/codec_preferences.h"
#include "transport_feedback_reader.h"

namespace plumo::gst {
namespace {

GstBuffer *rtp_packet(uint16_t number, bool marker) {
  GstBuffer *buffer = gst_rtp_buffer_new_allocate(16, 0, 0);
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  gst_rtp_buffer_map(buffer, GST_MAP_WRITE, &rtp);
  gst_rtp_buffer_set_payload_type(&rtp, 96);
  gst_rtp_buffer_set_ssrc(&rtp, 0x1234);
  gst_rtp_buffer_set_seq(&rtp, number);
  gst_rtp_buffer_set_timestamp(&rtp, number * 3000u);
  gst_rtp_buffer_set_marker(&rtp, marker);
  const guint8 transport_wide[2] = {static_cast<guint8>(number >> 8), static_cast<guint8>(number)};
  gst_rtp_buffer_add_extension_onebyte_header(&rtp, kTransportWideCcExtensionId, transport_wide, 2);
  gst_rtp_buffer_unmap(&rtp);
  return buffer;
}

// A receiving rtpbin fed by an app source, its RTCP going to an app sink.
class TappedRtpbin {
 public:
  TappedRtpbin() {
    gst_init(nullptr, nullptr);
    pipeline_ = gst_pipeline_new(nullptr);
    source_ = gst_element_factory_make("appsrc", nullptr);
    rtpbin_ = gst_element_factory_make("rtpbin", nullptr);
    rtcp_ = gst_element_factory_make("appsink", nullptr);
    GstCaps *caps = gst_caps_new_simple("application/x-rtp", "media", G_TYPE_STRING, "video", "payload", G_TYPE_INT, 96,
                                        "clock-rate", G_TYPE_INT, 90000, "encoding-name", G_TYPE_STRING, "VP8",
                                        "extmap-3", G_TYPE_STRING, kTransportWideCcUri, nullptr);
    g_object_set(source_, "caps", caps, "is-live", TRUE, "do-timestamp", TRUE, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    g_object_set(rtcp_, "sync", FALSE, "async", FALSE, nullptr);
    gst_bin_add_many(GST_BIN(pipeline_), source_, rtpbin_, rtcp_, nullptr);
    tap_.attach(rtpbin_);
    g_signal_connect(rtpbin_, "pad-added", G_CALLBACK(sink_decoded_stream), pipeline_);
    EXPECT_TRUE(gst_element_link_pads(source_, "src", rtpbin_, "recv_rtp_sink_0"));
    // Reduced-size RTCP, as webrtcbin negotiates it: early compounds start
    // out empty.
    GObject *session = nullptr;
    g_signal_emit_by_name(rtpbin_, "get-internal-session", 0u, &session);
    g_object_set(session, "rtcp-reduced-size", TRUE, nullptr);
    g_object_unref(session);
    EXPECT_TRUE(gst_element_link_pads(rtpbin_, "send_rtcp_src_0", rtcp_, "sink"));
    GstPad *sink = gst_element_get_static_pad(rtpbin_, "recv_rtp_sink_0");
    // Added after the tap's probe, so it sees what the session gets.
    gst_pad_add_probe(sink, GST_PAD_PROBE_TYPE_BUFFER, count_visible_numbers, &numbers_seen_by_session_, nullptr);
    gst_object_unref(sink);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }

  ~TappedRtpbin() {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    tap_.detach();
    gst_object_unref(pipeline_);
  }

  void send(uint16_t number, bool marker) { gst_app_src_push_buffer(GST_APP_SRC(source_), rtp_packet(number, marker)); }

  // Sends the next packet every 20 ms, all but the one held back, and reads
  // the transport feedback in the RTCP that leaves into `read`, until `done`
  // holds of all read so far or ten seconds pass.
  template <typename Done>
  void stream_until(std::vector<TransportFeedback> &read, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done(read) && std::chrono::steady_clock::now() < deadline) {
      if (next_ != held_back_) send(next_, true);
      ++next_;
      GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(rtcp_), 20 * GST_MSECOND);
      if (sample == nullptr) continue;
      append_transport_feedback(gst_sample_get_buffer(sample), read);
      gst_sample_unref(sample);
    }
  }

  // Holds back the packet two ahead; returns its number.
  uint16_t hold_back_a_packet() { return held_back_ = static_cast<uint16_t>(next_ + 2); }

  int numbers_seen_by_session() const { return numbers_seen_by_session_; }
  // Whether feedback left in an early compound that had nothing else.
  bool feedback_came_alone() const { return feedback_came_alone_; }

 private:
  static void sink_decoded_stream(GstElement *, GstPad *pad, gpointer pipeline) {
    if (std::strncmp(GST_PAD_NAME(pad), "recv_rtp_src_", 13) != 0) return;
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "async", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad *sink_pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sink_pad);
    gst_object_unref(sink_pad);
  }

  static GstPadProbeReturn count_visible_numbers(GstPad *, GstPadProbeInfo *info, gpointer count) {
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    if (gst_rtp_buffer_map(GST_PAD_PROBE_INFO_BUFFER(info), GST_MAP_READ, &rtp)) {
      if (gst_rtp_buffer_get_extension_onebyte_header(&rtp, kTransportWideCcExtensionId, 0, nullptr, nullptr)) {
        ++*static_cast<std::atomic<int> *>(count);
      }
      gst_rtp_buffer_unmap(&rtp);
    }
    return GST_PAD_PROBE_OK;
  }

  void append_transport_feedback(GstBuffer *compound, std::vector<TransportFeedback> &read) {
    GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
    if (!gst_rtcp_buffer_map(compound, GST_MAP_READ, &rtcp)) return;
    GstRTCPPacket packet;
    if (gst_rtcp_buffer_get_first_packet(&rtcp, &packet) && gst_rtcp_packet_get_type(&packet) == GST_RTCP_TYPE_RTPFB) {
      feedback_came_alone_ = true;
    }
    for (bool more = gst_rtcp_buffer_get_first_packet(&rtcp, &packet); more;
         more = gst_rtcp_packet_move_to_next(&packet)) {
      if (gst_rtcp_packet_get_type(&packet) != GST_RTCP_TYPE_RTPFB ||
          gst_rtcp_packet_fb_get_type(&packet) != GST_RTCP_RTPFB_TYPE_TWCC) {
        continue;
      }
      const guint8 *start = rtcp.map.data + packet.offset;
      read.push_back(read_transport_feedback({start, start + (gst_rtcp_packet_get_length(&packet) + 1u) * 4}));
    }
    gst_rtcp_buffer_unmap(&rtcp);
  }

  TransportFeedbackTap tap_;
  GstElement *pipeline_;
  GstElement *source_;
  GstElement *rtpbin_;
  GstElement *rtcp_;
  std::atomic<int> numbers_seen_by_session_ = 0;
  uint16_t next_ = 1;
  uint16_t held_back_ = 0;
  bool feedback_came_alone_ = false;
};

// Whether any message read reports `number` received.
bool reported_received(const std::vector<TransportFeedback> &read, uint16_t number) {
  for (const auto &message : read) {
    const size_t at = static_cast<uint16_t>(number - message.base);
    if (at < message.statuses.size() && message.statuses[at] != '.') return true;
  }
  return false;
}

TEST(TransportFeedbackTap, ReportsALatePacketReceivedInTheSessionsRtcpAndHidesTheNumberFromTheSession) {
  TappedRtpbin rtpbin;
  std::vector<TransportFeedback> read;
  rtpbin.stream_until(read, [](const auto &read) { return !read.empty(); });
  ASSERT_FALSE(read.empty()) << "no transport feedback in the session's RTCP";

  // Once feedback flows, a packet that comes after the feedback that passed
  // its number.
  const uint16_t late = rtpbin.hold_back_a_packet();
  rtpbin.stream_until(read, [late](const auto &read) { return reported_received(read, late + 1); });
  ASSERT_TRUE(reported_received(read, late + 1));
  ASSERT_FALSE(reported_received(read, late));
  rtpbin.send(late, true);
  rtpbin.stream_until(read, [late](const auto &read) { return reported_received(read, late); });
  EXPECT_TRUE(reported_received(read, late));
  EXPECT_EQ(rtpbin.numbers_seen_by_session(), 0);
  EXPECT_TRUE(rtpbin.feedback_came_alone());
}

}  // namespace
}  // namespace plumo::gst
