// The GStreamer side's pure helpers: ICE server URIs, the phone's
// descriptions and candidates, Opus packet durations, the jitter-buffer meter
// and the statistics it adds to a report.
#include <gtest/gtest.h>

#include "receiver/sdk/gst/ice/ice_server_uris.h"
#include "receiver/sdk/gst/session/session_description_conversion.h"
#include "receiver/sdk/gst/stats/stats_conversion.h"
#include "receiver/sdk/gst/timing/jitter_buffer_meter.h"
#include "receiver/sdk/gst/timing/opus_packet_duration.h"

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
  meter.on_packet_out(7, 9000, 0, false, 1, 6 * kMs);
  meter.on_packet_out(7, 9000, 0, true, 1, 10 * kMs);  // frame 1: 10 ms
  meter.on_packet_in(7, 12000, 40 * kMs);
  meter.on_packet_out(7, 12000, 33 * kMs, true, 1, 42 * kMs);  // frame 2: 2 ms
  const auto figures = meter.figures();
  EXPECT_EQ(figures.ssrc, 7u);
  EXPECT_EQ(figures.emitted_count, 2u);
  EXPECT_NEAR(figures.total_delay_seconds, 0.012, 1e-9);
  EXPECT_NEAR(figures.total_hold_seconds, 0.007, 1e-9) << "held from each frame's last packet in: 5 ms and 2 ms";
  EXPECT_FALSE(figures.last_played) << "leaving the buffer is not playing out";
}

// A catch-up drops the units that waited too long as they leave, ends at the
// first one that did not, and says once how many packets it dropped: the
// receiver asks for a key frame only when that is more than none.
TEST(JitterBufferMeter, ACatchUpSaysOnceItHasEndedHowManyPacketsItDropped) {
  struct Case {
    const char *name;
    std::vector<int64_t> waits_ms;  // how long each leaving unit has waited, oldest first
    std::vector<bool> dropped;
    std::optional<uint64_t> result;
  };
  const std::vector<Case> cases = {
      {"a backlog: the old units go, the first fresh one ends it", {300, 250, 40}, {true, true, false}, 2},
      {"nothing old: it ends at once, having dropped nothing", {40, 300}, {false, false}, 0},
      {"still catching up: no result yet", {300, 250}, {true, true}, std::nullopt},
  };
  for (const auto &test : cases) {
    JitterBufferMeter meter;
    const int64_t leave_at = 1000 * kMs;
    for (size_t i = 0; i < test.waits_ms.size(); ++i) {
      meter.on_packet_in(1, static_cast<uint32_t>(3000 * (i + 1)), leave_at - test.waits_ms[i] * kMs);
    }
    meter.start_catching_up(100 * kMs);
    std::vector<bool> dropped;
    for (size_t i = 0; i < test.waits_ms.size(); ++i) {
      dropped.push_back(meter.drops(static_cast<uint32_t>(3000 * (i + 1)), leave_at));
    }
    EXPECT_EQ(dropped, test.dropped) << test.name;
    EXPECT_EQ(meter.take_catch_up_result(), test.result) << test.name;
    EXPECT_EQ(meter.take_catch_up_result(), std::nullopt) << test.name << ": said once";
  }
}

TEST(JitterBufferMeter, AudioPacketsWeighByTheirSamplesAndLostFramesAreForgotten) {
  JitterBufferMeter meter;
  meter.on_packet_in(1, 100, 0);
  meter.on_packet_in(1, 1060, 20 * kMs);
  meter.on_packet_out(1, 1060, 0, true, 960, 80 * kMs);  // 100 never left: lost
  meter.on_packet_out(1, 100, 0, true, 960, 90 * kMs);   // late and unknown now: not counted
  const auto figures = meter.figures();
  EXPECT_EQ(figures.emitted_count, 960u);
  EXPECT_NEAR(figures.total_delay_seconds, 0.060 * 960, 1e-6);
}

// Audio at 48 kHz whose RTP timestamps wrap: units of 20 ms (960 ticks) left
// the buffer stamped 1000, 1020 and 1060 ms; the one of 1040 ms was lost (the
// decoder conceals it), and one left without a PTS.
TEST(JitterBufferMeter, PlayedMediaIsNamedByItsPtsAcrossWrapAndLoss) {
  JitterBufferMeter meter;
  meter.set_media("audio", 48000);
  meter.on_packet_out(1, 0xFFFFFC40u, 1000 * kMs, true, 960, 0);
  meter.on_packet_out(1, 0, 1020 * kMs, true, 960, 0);
  meter.on_packet_out(1, 1920, 1060 * kMs, true, 960, 0);
  meter.on_packet_out(1, 2880, std::nullopt, true, 960, 0);
  struct Case {
    const char *name;
    int64_t pts_ms;
    std::optional<uint32_t> rtp_timestamp;  // none: not placed
  };
  const std::vector<Case> cases = {
      {"a unit's own PTS", 1000, 0xFFFFFC40u},
      {"the unit after the wrap", 1020, 0u},
      {"re-stamped half a packet on", 1030, 480u},
      {"concealment where a unit was lost", 1040, 960u},
      {"the newest unit", 1060, 1920u},
      {"past the newest, within reach", 1100, 3840u},
      {"older than anything remembered", 990, std::nullopt},
      {"too far past every unit", 1600, std::nullopt},
  };
  for (const auto &test : cases) {
    const int64_t played_at = 5000 * kMs + test.pts_ms;
    const auto before = meter.figures().last_played;
    EXPECT_EQ(meter.on_played(test.pts_ms * kMs, played_at), test.rtp_timestamp.has_value()) << test.name;
    const auto after = meter.figures().last_played;
    if (test.rtp_timestamp) {
      EXPECT_EQ(after, std::make_pair(*test.rtp_timestamp, played_at)) << test.name;
    } else {
      EXPECT_EQ(after, before) << test.name << ": the last playout stays";
    }
  }
}

TEST(JitterBufferMeter, RemembersOnlyTheNewestUnits) {
  JitterBufferMeter meter;
  meter.set_media("video", 90000);
  for (uint32_t frame = 0; frame < 1000; ++frame) {
    meter.on_packet_out(2, frame * 3000, frame * 33 * kMs, true, 1, 0);
  }
  EXPECT_FALSE(meter.on_played(0, 1)) << "the first frame is long forgotten";
  EXPECT_TRUE(meter.on_played(999 * 33 * kMs, 2));
  EXPECT_EQ(meter.figures().last_played, std::make_pair(uint32_t{999 * 3000}, int64_t{2}));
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
      sdk::StatsEntry{"rtx", "inbound-rtp", {{"ssrc", 33.0}, {"kind", std::string("video")}}},
  };
  JitterBufferFigures audio{"audio", 48000, 11, 0.96, 48000, std::make_pair(uint32_t{48000}, 1000 * kMs), {}};
  JitterBufferFigures video{"video", 90000, 22, 0.3, 30, std::nullopt, {}};
  // Sender report: NTP 2.5 s matches RTP time 0.
  const uint64_t ntp_2_5_seconds = (uint64_t{2} << 32) | 0x80000000u;
  add_receive_measurements(report, {audio, video}, {SenderReport{11, ntp_2_5_seconds, 0}}, 1010 * kMs);

  EXPECT_EQ(report[0].text("kind"), "audio") << "the measured kind replaces webrtcbin's";
  EXPECT_EQ(report[0].number("jitterBufferDelay"), 0.96);
  EXPECT_EQ(report[0].number("jitterBufferEmittedCount"), 48000.0);
  // 2500 ms + one second of RTP time + 10 ms since it was heard.
  EXPECT_NEAR(*report[0].number("estimatedPlayoutTimestamp"), 3510.0, 1e-6);
  EXPECT_EQ(report[1].number("jitterBufferEmittedCount"), 30.0);
  EXPECT_FALSE(report[1].number("estimatedPlayoutTimestamp")) << "no sender report, no playout time";
  EXPECT_FALSE(report[2].number("jitterBufferDelay"));
  EXPECT_EQ(report.size(), 3u) << "the stream no jitter buffer carried (a retransmission stream) is left out";
}

// What plays now is what was played out at played_at, carried on by the time
// since: a device that will play it later makes the estimate earlier.
TEST(StatsConversion, PlayoutTimeCountsFromWhereTheMediaIsPlayed) {
  const uint64_t ntp_10_seconds = uint64_t{10} << 32;
  const uint32_t report_rtp = 0xFFFFE000u;  // 170 ms before the RTP clock wraps
  struct Case {
    const char *name;
    uint32_t played_rtp;
    int64_t played_at_ms;
    double playout_ms;
  };
  const std::vector<Case> cases = {
      {"played just now", report_rtp + 4800, 1000, 10100},
      {"played 30 ms ago", report_rtp + 4800, 970, 10130},
      {"still 40 ms in the device", report_rtp + 4800, 1040, 10060},
      {"across the wrap", report_rtp + 9600, 1000, 10200},
      {"older than the report", report_rtp - 4800, 1000, 9900},
  };
  for (const auto &test : cases) {
    sdk::StatsReport report = {sdk::StatsEntry{"a", "inbound-rtp", {{"ssrc", 5.0}}}};
    const JitterBufferFigures audio{"audio", 48000, 5, 0, 0, std::make_pair(test.played_rtp, test.played_at_ms * kMs),
                                    {}};
    add_receive_measurements(report, {audio}, {SenderReport{5, ntp_10_seconds, report_rtp}}, 1000 * kMs);
    EXPECT_NEAR(*report[0].number("estimatedPlayoutTimestamp"), test.playout_ms, 1e-6) << test.name;
  }
}

}  // namespace
}  // namespace plumo::gst
