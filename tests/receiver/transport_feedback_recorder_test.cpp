// Transport-wide congestion feedback as the phone reads it: which packets each
// message reports received or lost (late ones included), the arrival times it
// carries, the chunks it picks, and one message byte for byte.
#include "receiver/sdk/gst/feedback/transport_feedback_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "transport_feedback_reader.h"

namespace plumo::gst {
namespace {

// Drives a TransportFeedbackRecorder with made-up packet numbers and arrival times and checks the
// feedback it hands out. Arrivals go in through on_packet() in microseconds, and take_feedback()
// is then called with a later time. Most tests go through take(), which decodes the messages into
// statuses, arrival times and chunks; the last test compares the raw bytes instead. Each test, and
// each table case, has its own recorder, since what a recorder reports depends on the arrivals and
// takes before.
constexpr uint32_t kSenderSsrc = 0x01020304;
// The bytes of the two SSRCs all differ, so a swapped field or byte order shows in the
// byte-for-byte test. The reader skips both fields, so the other tests do not depend on them.
constexpr uint32_t kMediaSsrc = 0x0A0B0C0D;

// Decoding has expectations of its own on the header bytes and the length, so a malformed message
// fails the calling test even if its statuses look right.
std::vector<TransportFeedback> take(TransportFeedbackRecorder &recorder, int64_t now_us) {
  std::vector<TransportFeedback> decoded;
  for (const auto &message : recorder.take_feedback(kSenderSsrc, kMediaSsrc, now_us)) {
    decoded.push_back(read_transport_feedback(message));
  }
  return decoded;
}

struct Arrive {
  uint16_t number;
  int64_t at_ms;
};
// The statuses use the reader's letters, the first one standing for packet `base`: {3, "RLR"}
// covers packets 3, 4 and 5.
struct Report {
  uint16_t base;
  std::string statuses;
};
// An empty `expected` means that no message at all may come out at that time, not a message
// without packets.
struct Take {
  int64_t at_ms;
  std::vector<Report> expected;
};
using Step = std::variant<Arrive, Take>;

struct FeedbackCase {
  const char *name;
  std::vector<Step> steps;
  // Counts received packets only. With a limit of 3, packets 1, 2, 3, 5 and 6 give "RRR" from 1
  // and ".RR" from 4: the lost 4 opens the second message without using up its limit.
  size_t max_received_per_message = 180;
};

// Deltas follow sequence order, not arrival order, which is why packets reported again after a
// late one can change letter. With 3 at 60 ms, 4 at 15 ms and 5 at 65 ms, the deltas into 4 and 5
// are -45 ms (L) and +50 ms (R). A small delta is one unsigned byte of 250 us ticks, so it ends at
// 255 ticks, 63.75 ms. A large one is a signed 16-bit count, at most about 8.19 s, so a 10 s pause
// needs a second message.
TEST(TransportFeedbackRecorder, ReportsEachPacketReceivedOnceItArrivesEvenLateAndLostOnlyWhenItNeverCame) {
  const std::vector<FeedbackCase> cases = {
      {"an in-order run", {Arrive{1, 0}, Arrive{2, 5}, Arrive{3, 10}, Take{20, {{1, "RRR"}}}}},
      {"a gap is reported lost", {Arrive{1, 0}, Arrive{2, 5}, Arrive{4, 15}, Arrive{5, 20}, Take{30, {{1, "RR.RR"}}}}},
      {"a late packet is reported received in the next feedback, from its number on",
       {Arrive{1, 0}, Arrive{2, 5}, Arrive{4, 15}, Take{20, {{1, "RR.R"}}}, Arrive{3, 60}, Arrive{5, 65},
        Take{100, {{3, "RLR"}}}}},
      {"a late packet alone is still reported",
       {Arrive{1, 0}, Arrive{3, 10}, Take{20, {{1, "R.R"}}}, Arrive{2, 30}, Take{100, {{2, "RL"}}}}},
      {"numbers between two feedbacks that never came are reported lost",
       {Arrive{1, 0}, Arrive{2, 5}, Take{20, {{1, "RR"}}}, Arrive{5, 30}, Take{100, {{3, "..R"}}}}},
      {"nothing new, nothing sent", {Arrive{1, 0}, Take{20, {{1, "R"}}}, Take{120, {}}}},
      {"a duplicate counts once, also after it was reported",
       {Arrive{1, 0}, Arrive{2, 5}, Arrive{2, 6}, Arrive{3, 10}, Take{20, {{1, "RRR"}}}, Arrive{2, 30}, Take{100, {}}}},
      {"a packet later than the back window is not reported, and what follows is",
       {Arrive{1, 0}, Arrive{3, 10}, Take{20, {{1, "R.R"}}}, Take{600, {}}, Arrive{2, 650}, Take{700, {}},
        Arrive{4, 710}, Take{720, {{4, "R"}}}}},
      {"a late packet within the back window is reported even after feedbacks in between",
       {Arrive{1, 0}, Arrive{3, 10}, Take{20, {{1, "R.R"}}}, Arrive{4, 100}, Take{120, {{4, "R"}}}, Arrive{2, 300},
        Take{320, {{2, "RLL"}}}}},
      {"sequence numbers wrap around",
       {Arrive{65534, 0}, Arrive{65535, 5}, Arrive{0, 10}, Arrive{2, 15}, Take{20, {{65534, "RRR.R"}}}, Arrive{1, 30},
        Take{100, {{1, "RL"}}}}},
      {"a late packet from before the wrap",
       {Arrive{65535, 0}, Arrive{1, 10}, Take{20, {{65535, "R.R"}}}, Arrive{0, 30}, Take{100, {{0, "RL"}}}}},
      {"a packet that arrived before an earlier-numbered one has a negative delta",
       {Arrive{2, 10}, Arrive{1, 20}, Take{30, {{1, "RL"}}}}},
      {"a delta over 63.75 ms is a large one", {Arrive{1, 0}, Arrive{2, 100}, Take{120, {{1, "RL"}}}}},
      {"a delta too large to write starts a new message with its own reference time",
       {Arrive{1, 0}, Arrive{2, 10'000}, Take{10'010, {{1, "R"}, {2, "R"}}}}},
      {"too many packets for one message go on in the next",
       {Arrive{1, 0}, Arrive{2, 1}, Arrive{3, 2}, Arrive{5, 3}, Arrive{6, 4}, Take{10, {{1, "RRR"}, {4, ".RR"}}}},
       3},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.name);
    // The 500 ms window sits between the late arrivals in the table: packet 2 is still reported at
    // 300 ms, but no longer at 650 ms, after a take at 600 ms.
    TransportFeedbackRecorder recorder(
        {.back_window_us = 500'000, .max_received_per_message = test.max_received_per_message});
    for (const auto &step : test.steps) {
      if (const auto *arrive = std::get_if<Arrive>(&step)) {
        recorder.on_packet(arrive->number, arrive->at_ms * 1000);
        continue;
      }
      const auto &expected = std::get<Take>(step);
      const auto reports = take(recorder, expected.at_ms * 1000);
      // Stops the test on a mismatch, because the loop below indexes both lists by the same i.
      ASSERT_EQ(reports.size(), expected.expected.size()) << "at " << expected.at_ms << " ms";
      for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].base, expected.expected[i].base) << "at " << expected.at_ms << " ms";
        EXPECT_EQ(reports[i].statuses, expected.expected[i].statuses) << "at " << expected.at_ms << " ms";
      }
    }
  }
}

// The expected letters come from times rounded down to whole ticks. From 1'001'999 to 1'070'001 is
// 1'001'750 to 1'070'000, or 273 ticks, too many for a byte, hence L; the step back to 1'068'900
// is -5 ticks, also L.
TEST(TransportFeedbackRecorder, CarriesArrivalTimesToWithinOneTickWithoutDriftIncludingLargeAndNegativeDeltas) {
  TransportFeedbackRecorder recorder({});
  // Arrival times in microseconds, in sequence order: off the 250 us grid,
  // past the reference time's 64 ms units, a step back and a long pause.
  const std::vector<int64_t> arrivals_us = {1'000'123, 1'000'380, 1'001'999, 1'070'001, 1'068'900,
                                            1'069'900, 1'400'777, 1'400'778, 1'300'000, 1'300'249};
  for (size_t i = 0; i < arrivals_us.size(); ++i) recorder.on_packet(static_cast<uint16_t>(100 + i), arrivals_us[i]);
  const auto reports = take(recorder, 1'500'000);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].statuses, "RRRLLRLRLR");
  ASSERT_EQ(reports[0].arrivals_us.size(), arrivals_us.size());
  for (size_t i = 0; i < arrivals_us.size(); ++i) {
    // Together the two bounds say that a time is rounded down by less than one tick, at the last
    // packet as at the first. Rounding each delta by itself would let the errors add up and break
    // one of them.
    EXPECT_LE(reports[0].arrivals_us[i], arrivals_us[i]) << i;
    EXPECT_GT(reports[0].arrivals_us[i], arrivals_us[i] - 250) << i;
  }
}

// With one packet per message the first take gives three messages and the second gives one. The
// counter has to run 0 to 3 across both takes rather than restart with each.
TEST(TransportFeedbackRecorder, CountsItsMessages) {
  TransportFeedbackRecorder recorder({.back_window_us = 500'000, .max_received_per_message = 1});
  recorder.on_packet(1, 0);
  recorder.on_packet(2, 1000);
  recorder.on_packet(3, 2000);
  auto reports = take(recorder, 10'000);
  recorder.on_packet(4, 20'000);
  const auto later = take(recorder, 30'000);
  reports.insert(reports.end(), later.begin(), later.end());
  ASSERT_EQ(reports.size(), 4u);
  for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].feedback_count, i);
}

struct ChunkCase {
  const char *name;
  std::vector<Arrive> arrivals;  // one millisecond apart unless said
  std::vector<uint16_t> chunks;
};

// A clear top bit marks a run: two bits of symbol, then 13 of length, so 0x2014 is 20 small
// deltas. A set top bit marks a vector of 14 one-bit or 7 two-bit symbols. In the long gap, 0xA000
// holds packet 1 and lost 2 to 14, 0x0057 the 87 lost from 15 to 101, and 0x2001 packet 102.
TEST(TransportFeedbackRecorder, PicksRunLengthForRunsAStatusVectorCannotHoldAndFullVectorsOtherwise) {
  std::vector<Arrive> twenty_in_a_row;
  for (uint16_t number = 1; number <= 20; ++number) twenty_in_a_row.push_back({number, number});
  std::vector<Arrive> one_missing = twenty_in_a_row;
  // Drops packet 2. The vector then covers packets 1 to 14, which leaves 15 to 20 for the run of
  // six.
  one_missing.erase(one_missing.begin() + 1);
  const std::vector<ChunkCase> cases = {
      {"a long run of received packets: one run-length chunk", twenty_in_a_row, {0x2014}},
      {"a short run that ends the message: run-length", {{1, 1}, {2, 2}, {3, 3}}, {0x2003}},
      {"a gap early on: a full one-bit vector, then a run for the rest", one_missing, {0xAFFF, 0x2006}},
      {"a large delta among small ones: a two-bit vector", {{1, 1}, {2, 200}, {3, 201}}, {0xD900}},
      {"a long gap: the vector it starts in, then a run of lost, then the rest",
       {{1, 1}, {102, 2}},
       {0xA000, 0x0057, 0x2001}},
      {"a run of small deltas ahead of a large one: run-length, since a two-bit vector holds only seven",
       {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 200}},
       {0x2008, 0x4001}},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.name);
    TransportFeedbackRecorder recorder({});
    for (const auto &arrive : test.arrivals) recorder.on_packet(arrive.number, arrive.at_ms * 1000);
    const auto reports = take(recorder, 1'000'000);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].chunks, test.chunks);
  }
}

// 65 ms splits into one 64 ms reference unit and a first delta of 1 ms, 4 ticks. Header, chunk and
// deltas take 25 bytes, so three zeros fill up the seventh word.
TEST(TransportFeedbackRecorder, WritesTheDraftsWireFormatByteForByte) {
  TransportFeedbackRecorder recorder({});
  recorder.on_packet(10, 65'000);
  recorder.on_packet(12, 66'000);
  recorder.on_packet(13, 66'500);
  // Calls the recorder directly instead of take(), so a mistake shared by writer and reader cannot
  // hide here.
  const auto messages = recorder.take_feedback(kSenderSsrc, kMediaSsrc, 70'000);
  const std::vector<std::vector<uint8_t>> expected = {{
      0x8F, 0xCD, 0x00, 0x06,  // version 2, format 15, RTPFB, 7 words
      0x01, 0x02, 0x03, 0x04,  // sender SSRC
      0x0A, 0x0B, 0x0C, 0x0D,  // media SSRC
      0x00, 0x0A, 0x00, 0x04,  // base sequence number 10, four statuses
      0x00, 0x00, 0x01, 0x00,  // reference time 64 ms, feedback 0
      0xAC, 0x00,              // one-bit vector: received, lost, received, received
      0x04, 0x04, 0x02,        // deltas: 1 ms after the reference, 1 ms, 0.5 ms
      0x00, 0x00, 0x00,        // padding
  }};
  EXPECT_EQ(messages, expected);
}

}  // namespace
}  // namespace plumo::gst
