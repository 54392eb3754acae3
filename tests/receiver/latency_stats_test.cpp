// Reports to latency lines and to the totals lines behind them, as the tables
// of cases read.
#include "receiver/latency_stats.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

// A value that is not given leaves its key out of the entry altogether, which the cases need in
// order to tell a missing figure from a reported 0.
sdk::StatsEntry inbound(const std::string &kind, std::optional<double> delay, std::optional<double> count,
                        std::optional<double> playout = std::nullopt) {
  sdk::StatsEntry entry{"in-" + kind, "inbound-rtp", {{"kind", kind}}};
  if (delay) entry.values["jitterBufferDelay"] = *delay;
  if (count) entry.values["jitterBufferEmittedCount"] = *count;
  if (playout) entry.values["estimatedPlayoutTimestamp"] = *playout;
  return entry;
}

// Shared by both tables below; `line` is the complete expected text, so a change in wording,
// spacing or rounding fails the case.
struct LineCase {
  const char *name;
  sdk::StatsReport report;
  const char *line;
};

TEST(LatencyLine, ReadsInboundEntriesAsTheLogLine) {
  // Averages are delay over count, in milliseconds: 0.5 s / 100 is 5.0 and 0.25 s / 20 is 12.5. A
  // missing or zero count gives -1.0, and the difference then reads n/a instead of being computed
  // from the -1. The two differences run in opposite directions: the buffers' is audio minus
  // video, 5.0 - 12.5 = -7.5, while the skew is video minus audio, 1042 - 1000 = 42. When a kind
  // appears twice, the later entry counts even if it has no average, so the earlier 10 ms of video
  // is not kept.
  const std::vector<LineCase> cases = {
      {"no inbound entries yet",
       {sdk::StatsEntry{"pc", "peer-connection", {}}},
       "[PlumoReceiver][latency] audioJB=-1.0ms videoJB=-1.0ms (audio-video=n/ams) avSkew(video-audio)=n/ams"},
      {"video emitted nothing yet",
       {inbound("audio", 0.5, 100), inbound("video", 0.0, 0)},
       "[PlumoReceiver][latency] audioJB=5.0ms videoJB=-1.0ms (audio-video=n/ams) avSkew(video-audio)=n/ams"},
      {"both averages known",
       {inbound("audio", 0.5, 100), inbound("video", 0.25, 20)},
       "[PlumoReceiver][latency] audioJB=5.0ms videoJB=12.5ms (audio-video=-7.5ms) avSkew(video-audio)=n/ams"},
      {"skew of the playout times",
       {inbound("audio", 3.0, 48000, 1000), inbound("video", 0.3, 30, 1042)},
       "[PlumoReceiver][latency] audioJB=0.1ms videoJB=10.0ms (audio-video=-9.9ms) avSkew(video-audio)=42ms"},
      {"only one playout time",
       {inbound("audio", 3.0, 48000, 1000), inbound("video", 0.3, 30)},
       "[PlumoReceiver][latency] audioJB=0.1ms videoJB=10.0ms (audio-video=-9.9ms) avSkew(video-audio)=n/ams"},
      {"delay without count",
       {inbound("audio", 0.5, std::nullopt)},
       "[PlumoReceiver][latency] audioJB=-1.0ms videoJB=-1.0ms (audio-video=n/ams) avSkew(video-audio)=n/ams"},
      {"a later entry of a kind replaces the earlier, also with -1",
       {inbound("video", 0.3, 30), inbound("audio", 0.5, 100), inbound("video", 0.1, 0)},
       "[PlumoReceiver][latency] audioJB=5.0ms videoJB=-1.0ms (audio-video=n/ams) avSkew(video-audio)=n/ams"},
      {"other kinds and types are ignored",
       {inbound("data", 1.0, 10), sdk::StatsEntry{"out", "outbound-rtp", {{"kind", std::string("video")}}},
        inbound("audio", 0.02, 2)},
       "[PlumoReceiver][latency] audioJB=10.0ms videoJB=-1.0ms (audio-video=n/ams) avSkew(video-audio)=n/ams"},
  };
  for (const auto &test : cases) EXPECT_EQ(latency_log_line(test.report), test.line) << test.name;
}

// Unlike the averages, the totals allow a count of 0, since nothing is divided: the entry that
// gives -1.0 in the latency line appears here as 0.000000s/0. Only a missing delay or a missing
// count turns a kind into n/a.
TEST(JitterBufferTotalsLine, CarriesTheTotalsAtFullPrecision) {
  // Seconds are rounded to six decimals, 7201.2345678 to 7201.234568, and counts are printed in
  // full: 3600 s at 48000 a second is 172800000, and at 60 frames a second 216000.
  const std::vector<LineCase> cases = {
      {"no inbound entries yet",
       {sdk::StatsEntry{"pc", "peer-connection", {}}},
       "[PlumoReceiver][latency] jitter-buffer totals: audioJB=n/a videoJB=n/a"},
      {"an hour at 60 fps and 48 kHz, to the microsecond",
       {inbound("audio", 7201.2345678, 172800000), inbound("video", 4320.0205, 216000)},
       "[PlumoReceiver][latency] jitter-buffer totals: audioJB=7201.234568s/172800000 videoJB=4320.020500s/216000"},
      {"a count of 0 is still a total",
       {inbound("video", 0.0, 0)},
       "[PlumoReceiver][latency] jitter-buffer totals: audioJB=n/a videoJB=0.000000s/0"},
      {"delay without count",
       {inbound("audio", 0.5, std::nullopt), inbound("video", std::nullopt, 30)},
       "[PlumoReceiver][latency] jitter-buffer totals: audioJB=n/a videoJB=n/a"},
      {"a later entry of a kind replaces the earlier",
       {inbound("video", 0.3, 30), inbound("data", 1.0, 10), inbound("video", 0.125, 5)},
       "[PlumoReceiver][latency] jitter-buffer totals: audioJB=n/a videoJB=0.125000s/5"},
  };
  // The case name is added to a failure because the cases share one loop and the assertion alone
  // would not tell which one failed.
  for (const auto &test : cases) EXPECT_EQ(jitter_buffer_totals_line(test.report), test.line) << test.name;
}

}  // namespace
}  // namespace plumo
