// Which packets leaving the audio queue are skipped, as the table of waits reads.
#include "receiver/sdk/gst/media/audio_backlog_trimmer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace plumo::gst {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kPacketMs = 20;

// A stretch of packets with the same wait. `held_ms` is the part of the wait that is intended and
// must not be trimmed.
struct Run {
  int packets;
  int64_t waited_ms;
  int64_t held_ms = 0;
};

struct TrimCase {
  const char *name;
  std::vector<Run> runs;  // packets 20 ms apart, each run after the one before
  std::vector<int> skipped;
  std::vector<int64_t> trims_ms;  // as reported, in order
};

// The smallest excess wait in a window decides, rounded to whole packets: 61 ms gives three
// packets of 20 ms, 11 ms gives one, 9 ms none, and a single packet without a wait gives none.
// With a hold, 101 - 80 leaves 21 ms, so one.
TEST(AudioBacklogTrimmer, SkipsWholePacketsWorthTheWaitEveryPacketOfAWindowHadBeyondItsHold) {
  // 50 packets of 20 ms are one window; the 51st closes it.
  const std::vector<TrimCase> cases = {
      {"no wait: nothing skipped", {{200, 0}}, {}, {}},
      {"a standing wait of a packet and a bit: one packet skipped once, the next window sees none",
       {{51, 22}, {100, 2}},
       {50},
       {20}},
      {"a standing wait of three packets: three skipped in a row", {{51, 61}, {100, 1}}, {50, 51, 52}, {60}},
      {"under half a packet: left alone", {{200, 9}}, {}, {}},
      {"just over half a packet: rounds up to one", {{51, 11}, {100, 0}}, {50}, {20}},
      {"a burst that only some packets wait for: left alone", {{10, 0}, {5, 40}, {36, 0}, {100, 0}}, {}, {}},
      {"sound held back for the picture: its hold is no backlog", {{200, 80, 80}}, {}, {}},
      {"beyond the hold: only the excess is skipped", {{51, 101, 80}, {100, 80, 80}}, {50}, {20}},
      {"a wait that stays after a trim is trimmed again a window later",
       {{51, 45}, {51, 25}, {100, 3}},
       {50, 51, 101},
       {40, 20}},
  };
  for (const auto &test : cases) {
    AudioBacklogTrimmer trimmer;
    std::vector<int> skipped;
    std::vector<int64_t> trims;
    // Runs on across the runs of a case, so packet times stay 20 ms apart. In the last case packet
    // 50 closes the first window and packet 101 the one that starts at 51.
    int index = 0;
    for (const auto &run : test.runs) {
      for (int i = 0; i < run.packets; ++i, ++index) {
        const auto verdict =
            trimmer.add({index * kPacketMs * kMs, run.waited_ms * kMs, run.held_ms * kMs, kPacketMs * kMs});
        if (verdict.skip) skipped.push_back(index);
        // A trim is reported once with its full length, even when its skips spread over several
        // packets: 50, 51 and 52 give a single 60.
        if (verdict.trimmed_ns) trims.push_back(*verdict.trimmed_ns / kMs);
      }
    }
    EXPECT_EQ(skipped, test.skipped) << test.name;
    EXPECT_EQ(trims, test.trims_ms) << test.name;
  }
}

}  // namespace
}  // namespace plumo::gst
