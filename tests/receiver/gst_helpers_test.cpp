// The GStreamer side's pure helpers: ICE server URIs, the phone's
// descriptions and candidates, Opus packet durations, the jitter-buffer meter
// and the statistics it adds to a report.
#include <gtest/gtest.h>

#include "receiver/sdk/gst/ice_server_uris.h"
#include "receiver/sdk/gst/jitter_buffer_meter.h"
#include "receiver/sdk/gst/opus_packet_duration.h"
#include "receiver/sdk/gst/session_description_conversion.h"
#include "receiver/sdk/gst/stats_conversion.h"

namespace plumo::gst {
namespace {

using sdk::IceServer;

TEST(IceServerUris, StunOnceTurnWithEscapedCredentials) {
  const auto uris = ice_server_uris({
      IceServer{{"stun:stun.example.org:19302", "stun:second.example.org"}, {}, {}},
      IceServer{{"turn:turn.example.org:3478?transport=udp", "turns:turn.example.org:443?transport=tcp"},
                "1700000000:user@home",
                "a/b+c=%"},
      IceServer{{"turn:nocreds.example.org"}, {}, {}},
      IceServer{{"no-scheme", "http://example.org"}, {}, {}},
  });
  EXPECT_EQ(uris.stun, "stun://stun.example.org:19302");
  EXPECT_EQ(uris.turn, (std::vector<std::string>{
                           "turn://1700000000%3Auser%40home:a%2Fb%2Bc%3D%25@turn.example.org:3478?transport=udp",
                           "turns://1700000000%3Auser%40home:a%2Fb%2Bc%3D%25@turn.example.org:443?transport=tcp"}));
}

// Found by the ICE servers fuzzer: GStreamer's URI parser, which webrtcbin
// runs on each server, crashes on a query key with a broken or NUL escape (seen
// with gst-launch-1.0 webrtcbin turn-server=... and stun-server=...).
TEST(IceServerUris, AUrlWithABrokenOrNulEscapeIsLeftOut) {
  const auto uris = ice_server_uris({
      IceServer{{"stun:stun.example.org:3478?x=%zz", "stun:stun.example.org:3478"}, {}, {}},
      IceServer{{"turn:127.0.0.1:478?tran%sport=udp", "turn:127.0.0.1:478?tr%61nsport=udp", "turn:h%2",
                 "turn:127.0.0.1:478?%00x=udp"},
                "u",
                "p"},
  });
  EXPECT_EQ(uris.stun, "stun://stun.example.org:3478");
  EXPECT_EQ(uris.turn, (std::vector<std::string>{"turn://u:p@127.0.0.1:478?tr%61nsport=udp"}));
}

TEST(SessionDescriptionConversion, AnEmptyTextIsNoDescriptionAndATypeComesBackAsItWent) {
  EXPECT_EQ(to_gst_description({sdk::SdpType::kAnswer, ""}), nullptr);
  for (const auto type : {sdk::SdpType::kOffer, sdk::SdpType::kProvisionalAnswer, sdk::SdpType::kAnswer}) {
    GstWebRTCSessionDescription *parsed = to_gst_description({type, "v=0\r\ns=-\r\nt=0 0\r\n"});
    ASSERT_NE(parsed, nullptr);
    const auto converted = from_gst_description(parsed);
    gst_webrtc_session_description_free(parsed);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->type, type);
    EXPECT_NE(converted->sdp.find("s=-"), std::string::npos);
  }
}

TEST(CandidateLine, TakesTheCandidateWithOrWithoutItsAttributePrefix) {
  const struct {
    const char *text;
    std::optional<std::string> line;
  } cases[] = {
      {"candidate:1 1 udp 1 127.0.0.1 5000 typ host", "candidate:1 1 udp 1 127.0.0.1 5000 typ host"},
      {"a=candidate:1 1 udp 1 127.0.0.1 5000 typ host", "candidate:1 1 udp 1 127.0.0.1 5000 typ host"},
      {"candidate:", std::nullopt},
      {"a=candidate:", std::nullopt},
      {"", std::nullopt},
      {"a=mid:0", std::nullopt},
      {" candidate:1", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(candidate_line(c.text), c.line) << c.text;
}

TEST(OpusPacketDuration, CountsSamplesFromTheTocByte) {
  const std::vector<std::pair<std::vector<uint8_t>, int>> cases = {
      {{0xF8}, 960},         // CELT fullband 20 ms, one frame
      {{0xF9}, 1920},        // two frames
      {{0xFB, 0x03}, 2880},  // code 3, three frames
      {{0x08}, 960},         // SILK narrowband 20 ms
      {{0x18}, 2880},        // SILK 60 ms
      {{0x60}, 480},         // hybrid 10 ms
      {{0x80}, 120},         // CELT 2.5 ms
      {{0xFB}, 0},           // code 3 without its count byte
      {{}, 0},
  };
  for (const auto &[packet, samples] : cases) {
    EXPECT_EQ(opus_packet_samples(packet.data(), packet.size()), samples) << int(packet.empty() ? -1 : packet[0]);
  }
}

constexpr int64_t kMs = 1000000;

TEST(JitterBufferMeter, VideoFrameDelayRunsFromFirstPacketInToMarkerPacketOut) {
  JitterBufferMeter meter;
  meter.on_packet_in(7, 9000, 0);
  meter.on_packet_in(7, 9000, 5 * kMs);
  meter.on_packet_out(7, 9000, false, 1, 6 * kMs);
  meter.on_packet_out(7, 9000, true, 1, 10 * kMs);  // frame 1: 10 ms
  meter.on_packet_in(7, 12000, 40 * kMs);
  meter.on_packet_out(7, 12000, true, 1, 42 * kMs);  // frame 2: 2 ms
  const auto figures = meter.figures();
  EXPECT_EQ(figures.ssrc, 7u);
  EXPECT_EQ(figures.emitted_count, 2u);
  EXPECT_NEAR(figures.total_delay_seconds, 0.012, 1e-9);
  ASSERT_TRUE(figures.last_emitted);
  EXPECT_EQ(figures.last_emitted->first, 12000u);
}

TEST(JitterBufferMeter, AudioPacketsWeighByTheirSamplesAndLostFramesAreForgotten) {
  JitterBufferMeter meter;
  meter.on_packet_in(1, 100, 0);
  meter.on_packet_in(1, 1060, 20 * kMs);
  meter.on_packet_out(1, 1060, true, 960, 80 * kMs);  // 100 never left: lost
  meter.on_packet_out(1, 100, true, 960, 90 * kMs);   // late and unknown now: not counted
  const auto figures = meter.figures();
  EXPECT_EQ(figures.emitted_count, 960u);
  EXPECT_NEAR(figures.total_delay_seconds, 0.060 * 960, 1e-6);
}

TEST(StatsConversion, GstNamesBecomeW3cNames) {
  EXPECT_EQ(w3c_name("packets-received"), "packetsReceived");
  EXPECT_EQ(w3c_name("jitter"), "jitter");
  EXPECT_EQ(w3c_name("frames_decoded"), "framesDecoded");
}

TEST(StatsConversion, InboundEntriesGetMeasuredFiguresAndPlayoutTime) {
  sdk::StatsReport report = {
      sdk::StatsEntry{"a", "inbound-rtp", {{"ssrc", 11.0}, {"kind", std::string("video")}}},
      sdk::StatsEntry{"v", "inbound-rtp", {{"ssrc", 22.0}, {"kind", std::string("video")}}},
      sdk::StatsEntry{"o", "outbound-rtp", {{"ssrc", 11.0}}},
  };
  JitterBufferFigures audio{"audio", 48000, 11, 0.96, 48000, std::make_pair(uint32_t{48000}, 1000 * kMs)};
  JitterBufferFigures video{"video", 90000, 22, 0.3, 30, std::nullopt};
  // Sender report: NTP 2.5 s matches RTP time 0.
  const uint64_t ntp_2_5_seconds = (uint64_t{2} << 32) | 0x80000000u;
  add_receive_measurements(report, {audio, video}, {SenderReport{11, ntp_2_5_seconds, 0}}, 1010 * kMs);

  EXPECT_EQ(report[0].text("kind"), "audio") << "the measured kind replaces webrtcbin's";
  EXPECT_EQ(report[0].number("jitterBufferDelay"), 0.96);
  EXPECT_EQ(report[0].number("jitterBufferEmittedCount"), 48000.0);
  // 2500 ms + one second of RTP time + 10 ms since it left the buffer.
  EXPECT_NEAR(*report[0].number("estimatedPlayoutTimestamp"), 3510.0, 1e-6);
  EXPECT_EQ(report[1].number("jitterBufferEmittedCount"), 30.0);
  EXPECT_FALSE(report[1].number("estimatedPlayoutTimestamp")) << "no sender report, no playout time";
  EXPECT_FALSE(report[2].number("jitterBufferDelay"));
}

}  // namespace
}  // namespace plumo::gst
