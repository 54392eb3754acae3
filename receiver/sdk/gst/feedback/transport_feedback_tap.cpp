#include "receiver/sdk/gst/feedback/transport_feedback_tap.h"

#include <gst/rtp/gstrtcpbuffer.h>
#include <gst/rtp/gstrtpbuffer.h>

#include <cstdlib>
#include <cstring>

#include "receiver/sdk/gst/codecs/codec_preferences.h"

namespace plumo::gst {
namespace {

constexpr int64_t kCompoundPeriodUs = 100'000;
constexpr guint64 kCompoundMaxDelayNs = 100 * GST_MSECOND;
constexpr size_t kRtcpHeaderBytes = 12;  // common header and both SSRCs
constexpr const char *kRecvRtpSinkPrefix = "recv_rtp_sink_";

// The SSRC our compound speaks for, from its first packet.
std::optional<uint32_t> sender_ssrc_of(GstRTCPBuffer &compound) {
  GstRTCPPacket packet;
  if (!gst_rtcp_buffer_get_first_packet(&compound, &packet)) return std::nullopt;
  switch (gst_rtcp_packet_get_type(&packet)) {
    case GST_RTCP_TYPE_SR: {
      guint32 ssrc = 0, rtp_time = 0, packets = 0, octets = 0;
      guint64 ntp_time = 0;
      gst_rtcp_packet_sr_get_sender_info(&packet, &ssrc, &ntp_time, &rtp_time, &packets, &octets);
      return ssrc;
    }
    case GST_RTCP_TYPE_RR:
      return gst_rtcp_packet_rr_get_ssrc(&packet);
    case GST_RTCP_TYPE_RTPFB:
    case GST_RTCP_TYPE_PSFB:
      return gst_rtcp_packet_fb_get_sender_ssrc(&packet);
    default:
      return std::nullopt;
  }
}

// The pipeline's running time, the time base of the buffers' timestamps.
int64_t running_time_us(GstElement *element) {
  GstClock *clock = gst_element_get_clock(element);
  if (clock == nullptr) return 0;
  const GstClockTime now = gst_clock_get_time(clock);
  gst_object_unref(clock);
  return GST_CLOCK_DIFF(gst_element_get_base_time(element), now) / 1000;
}

// One transport-feedback message into the compound; false when it has no room.
bool append_feedback(GstRTCPBuffer &compound, const std::vector<uint8_t> &message, uint32_t sender_ssrc,
                     uint32_t media_ssrc) {
  GstRTCPPacket packet;
  if (!gst_rtcp_buffer_add_packet(&compound, GST_RTCP_TYPE_RTPFB, &packet)) return false;
  gst_rtcp_packet_fb_set_type(&packet, GST_RTCP_RTPFB_TYPE_TWCC);
  gst_rtcp_packet_fb_set_sender_ssrc(&packet, sender_ssrc);
  gst_rtcp_packet_fb_set_media_ssrc(&packet, media_ssrc);
  const size_t fci_bytes = message.size() - kRtcpHeaderBytes;
  if (!gst_rtcp_packet_fb_set_fci_length(&packet, static_cast<guint16>(fci_bytes / 4))) {
    gst_rtcp_packet_remove(&packet);
    return false;
  }
  std::memcpy(gst_rtcp_packet_fb_get_fci(&packet), message.data() + kRtcpHeaderBytes, fci_bytes);
  return true;
}

}  // namespace

void TransportFeedbackTap::attach(GstElement *rtpbin) {
  std::lock_guard lock(mutex_);
  rtpbin_.reset(GST_ELEMENT(gst_object_ref(rtpbin)));
  g_signal_connect(rtpbin, "pad-added", G_CALLBACK(on_rtpbin_pad_added), this);
}

void TransportFeedbackTap::detach() {
  std::lock_guard lock(mutex_);
  if (rtpbin_) g_signal_handlers_disconnect_by_data(rtpbin_.get(), this);
  if (session_) g_signal_handlers_disconnect_by_data(session_.get(), this);
  rtpbin_.reset();
  session_.reset();
}

// On the thread that asks rtpbin for the pad (webrtcbin's). With max-bundle
// every stream comes through the first session, the only one tapped.
void TransportFeedbackTap::on_rtpbin_pad_added(GstElement *rtpbin, GstPad *pad, gpointer tap_pointer) {
  auto *tap = static_cast<TransportFeedbackTap *>(tap_pointer);
  const char *name = GST_PAD_NAME(pad);
  if (std::strncmp(name, kRecvRtpSinkPrefix, std::strlen(kRecvRtpSinkPrefix)) != 0) return;
  const guint session_id = static_cast<guint>(std::strtoul(name + std::strlen(kRecvRtpSinkPrefix), nullptr, 10));
  GObject *session = nullptr;
  g_signal_emit_by_name(rtpbin, "get-internal-session", session_id, &session);
  if (session == nullptr) return;
  std::lock_guard lock(tap->mutex_);
  if (tap->session_) {
    g_object_unref(session);
    return;
  }
  tap->session_.reset(session);
  g_signal_connect(session, "on-sending-rtcp", G_CALLBACK(on_sending_rtcp), tap);
  gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                    on_rtp, tap, nullptr);
}

// On the receive streaming thread, after SRTP (which authenticates the
// header, so the extension can only be hidden once it is decrypted).
GstPadProbeReturn TransportFeedbackTap::on_rtp(GstPad *pad, GstPadProbeInfo *info, gpointer tap_pointer) {
  auto *tap = static_cast<TransportFeedbackTap *>(tap_pointer);
  const int64_t now_us = running_time_us(GST_ELEMENT(GST_OBJECT_PARENT(pad)));
  bool numbered = false;
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
    GstBufferList *list = gst_buffer_list_make_writable(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
    GST_PAD_PROBE_INFO_DATA(info) = list;
    for (guint i = 0; i < gst_buffer_list_length(list); ++i) {
      numbered = tap->take_number(gst_buffer_list_get_writable(list, i), now_us) || numbered;
    }
  } else {
    GstBuffer *buffer = gst_buffer_make_writable(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    numbered = tap->take_number(buffer, now_us);
  }
  // A sender that numbers nothing (no transport-cc) is owed no feedback.
  if (numbered) tap->request_compound(now_us);
  return GST_PAD_PROBE_OK;
}

bool TransportFeedbackTap::take_number(GstBuffer *buffer, int64_t now_us) {
  // The network source stamps each packet as it comes in, ahead of the
  // queue and the decryption that follow; later is less exact.
  const int64_t arrival_us =
      GST_BUFFER_DTS_IS_VALID(buffer) ? static_cast<int64_t>(GST_BUFFER_DTS(buffer) / 1000) : now_us;
  GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
  if (!gst_rtp_buffer_map(buffer, GST_MAP_READWRITE, &rtp)) return false;
  gpointer data = nullptr;
  guint size = 0;
  const bool numbered =
      gst_rtp_buffer_get_extension_onebyte_header(&rtp, kTransportWideCcExtensionId, 0, &data, &size) && size == 2;
  if (numbered) {
    auto *element = static_cast<guint8 *>(data);
    const auto number = static_cast<uint16_t>(element[0] << 8 | element[1]);
    // The element's header byte and its two bytes become padding (zeros),
    // which every reader of header extensions skips.
    std::memset(element - 1, 0, 3);
    std::lock_guard lock(mutex_);
    recorder_.on_packet(number, arrival_us);
    // As a browser receiver does: the newest packet's SSRC, which a sender
    // checks against its own streams (its bandwidth probes may use SSRC 0).
    media_ssrc_ = gst_rtp_buffer_get_ssrc(&rtp);
  }
  gst_rtp_buffer_unmap(&rtp);
  return numbered;
}

void TransportFeedbackTap::request_compound(int64_t now_us) {
  GObjectPtr<GObject> session;
  {
    std::lock_guard lock(mutex_);
    if (!session_ || (last_request_us_ && now_us - *last_request_us_ < kCompoundPeriodUs)) return;
    last_request_us_ = now_us;
    session.reset(G_OBJECT(g_object_ref(session_.get())));
  }
  g_signal_emit_by_name(session.get(), "send-rtcp", kCompoundMaxDelayNs);
}

// On the session's RTCP thread, for each compound about to leave.
gboolean TransportFeedbackTap::on_sending_rtcp(GObject *, GstBuffer *compound, gboolean, gpointer tap_pointer) {
  return static_cast<TransportFeedbackTap *>(tap_pointer)->add_feedback(compound);
}

bool TransportFeedbackTap::add_feedback(GstBuffer *compound) {
  GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
  if (!gst_rtcp_buffer_map(compound, GST_MAP_READWRITE, &rtcp)) return false;
  const std::optional<uint32_t> compound_ssrc = sender_ssrc_of(rtcp);
  size_t appended = 0;
  {
    std::lock_guard lock(mutex_);
    // Early compounds of reduced size may come empty; they speak for the
    // same SSRC as the full ones.
    if (compound_ssrc) sender_ssrc_ = compound_ssrc;
    if (sender_ssrc_ && media_ssrc_ && rtpbin_) {
      if (unsent_.empty()) {
        unsent_ = recorder_.take_feedback(*sender_ssrc_, *media_ssrc_, running_time_us(rtpbin_.get()));
      }
      while (appended < unsent_.size() && append_feedback(rtcp, unsent_[appended], *sender_ssrc_, *media_ssrc_)) {
        ++appended;
      }
      unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<std::ptrdiff_t>(appended));
    }
  }
  gst_rtcp_buffer_unmap(&rtcp);
  return appended > 0;
}

}  // namespace plumo::gst
