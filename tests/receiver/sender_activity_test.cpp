// Whether something new came from the sender between two readings of the RTP
// session's sources: their packet counts and their newest sender reports.
#include "receiver/sdk/gst/stats/sender_activity.h"

#include <gtest/gtest.h>

#include <vector>

namespace plumo::gst {
namespace {

// Each report carries its source's own SSRC and the same last field, so only the NTP value tells
// two reports of one source apart.
SourceReading source(uint32_t ssrc, uint64_t packets, std::optional<uint64_t> report_ntp = std::nullopt) {
  SourceReading reading{ssrc, packets, std::nullopt};
  if (report_ntp) reading.report = SenderReport{ssrc, *report_ntp, 1000};
  return reading;
}

struct ActivityCase {
  const char *name;
  // Needs at least one reading, the baseline; an empty inner list is a reading in which the
  // session had no sources.
  std::vector<std::vector<SourceReading>> readings;  // one per call
  std::vector<bool> grew;                            // for each call after the first
};

TEST(SenderActivity, GrowsWithEachPacketAndEachNewReport) {
  const std::vector<ActivityCase> cases = {
      {"nothing new: no growth", {{source(1, 10)}, {source(1, 10)}, {source(1, 10)}}, {false, false}},
      {"packets arriving", {{source(1, 10)}, {source(1, 11)}, {source(1, 40)}}, {true, true}},
      {"a still picture without sound: no packets, a new report each time",
       {{source(1, 10, 100)}, {source(1, 10, 200)}, {source(1, 10, 300)}},
       {true, true}},
      {"the same report read again is nothing new", {{source(1, 10, 100)}, {source(1, 10, 100)}}, {false}},
      {"a first report from a source that sent nothing yet", {{source(1, 0)}, {source(1, 0, 100)}}, {true}},
      {"a report from another stream counts",
       {{source(1, 10, 100), source(2, 5)}, {source(1, 10, 100), source(2, 5, 7)}},
       {true}},
      {"a new source with packets", {{source(1, 10)}, {source(1, 10), source(3, 2)}}, {true}},
      {"a source that timed out and came back starts its count anew",
       {{source(1, 500)}, {}, {source(1, 3)}, {source(1, 3)}},
       {false, true, false}},
  };
  // Each case gets a fresh SenderActivity, and its first reading only sets the baseline. For the
  // source that timed out, the packet counts read 500, nothing, 3, 3: losing the source is no
  // growth, the 3 counts as new although it is below 500, and the same 3 again does not, hence
  // false, true, false.
  for (const auto &test : cases) {
    SenderActivity activity;
    uint64_t last = activity.arrivals(test.readings.front());
    std::vector<bool> grew;
    for (size_t i = 1; i < test.readings.size(); ++i) {
      const uint64_t now = activity.arrivals(test.readings[i]);
      // Checked apart from the growth below, since a count that fell would otherwise pass for one
      // that stood still.
      EXPECT_GE(now, last) << test.name << ": the count never goes back";
      grew.push_back(now > last);
      last = now;
    }
    EXPECT_EQ(grew, test.grew) << test.name;
  }
}

}  // namespace
}  // namespace plumo::gst
