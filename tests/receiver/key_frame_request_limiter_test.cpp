// Which key-frame requests reach the sender, and when (tables of request
// and packet times), and that the limiter sits where every request passes:
// on the video pad, for requests pushed up from downstream (depayloader,
// decoder) and for those sent on the pad itself (the watchdog and the latency
// guard), and that the requests it held back leave with a later packet.
#include "receiver/sdk/gst/feedback/key_frame_request_limiter.h"

#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <vector>

namespace plumo::gst {
namespace {

constexpr int64_t kMs = 1'000'000;

// A request or a packet (which may carry the requests held back) at a time.
struct Event {
  enum Kind { kRequest, kPacket } kind;
  int64_t at_ms;
};
constexpr auto R = Event::kRequest;
constexpr auto P = Event::kPacket;

struct LimiterCase {
  const char *name;
  std::vector<Event> events;
  std::vector<int64_t> sent_ms;  // when a request went to the sender
  uint64_t held_back;
};

TEST(KeyFrameRequestLimiter, SendsARequestOnlyWhenTheLastOneSentIsOldEnoughAndTheRestOnceLater) {
  const std::vector<LimiterCase> cases = {
      {"the first request goes at once", {{R, 0}}, {0}, 0},
      {"a burst of loss: its first request goes, the rest as one once the interval has passed",
       {{R, 1000}, {R, 1001}, {R, 1005}, {P, 1010}, {R, 1040}, {P, 1399}, {P, 1400}, {P, 1401}},
       {1000, 1400},
       3},
      {"nothing held back: packets send nothing", {{R, 0}, {P, 500}, {P, 1000}}, {0}, 0},
      {"requests spaced wider than the interval all go at once", {{R, 0}, {R, 400}, {R, 1000}}, {0, 400, 1000}, 0},
      {"a request held back goes with the first packet after the interval, however late",
       {{R, 0}, {R, 100}, {P, 2000}},
       {0, 2000},
       1},
      {"a request after the interval goes itself, and takes the held-back ones with it",
       {{R, 0}, {R, 100}, {R, 450}, {P, 460}},
       {0, 450},
       1},
      {"the interval runs from the last one sent, held-back ones included",
       {{R, 0}, {R, 100}, {P, 400}, {R, 500}, {P, 790}, {P, 800}},
       {0, 400, 800},
       2},
      {"a clock that starts at zero: the first request still goes", {{R, 0}, {R, 0}, {P, 400}}, {0, 400}, 1},
  };
  for (const auto &test : cases) {
    KeyFrameRequestLimiter limiter(400 * kMs);
    std::vector<int64_t> sent;
    uint64_t held_back = 0;
    const auto request = [&](int64_t at_ms) {
      const auto decision = limiter.on_request(at_ms * kMs);
      if (decision.send) sent.push_back(at_ms);
      held_back = decision.held_back_so_far;
    };
    for (const auto &event : test.events) {
      if (event.kind == R) {
        request(event.at_ms);
      } else if (limiter.held_back_due(event.at_ms * kMs)) {
        request(event.at_ms);
      }
    }
    EXPECT_EQ(sent, test.sent_ms) << test.name;
    EXPECT_EQ(held_back, test.held_back) << test.name;
  }
}

TEST(KeyFrameRequestLimiter, SaysHowLongAgoTheLastRequestWasSent) {
  KeyFrameRequestLimiter limiter(400 * kMs);
  limiter.on_request(1000 * kMs);
  EXPECT_EQ(limiter.on_request(1150 * kMs).since_last_sent_ns, 150 * kMs);
  EXPECT_EQ(limiter.on_request(1390 * kMs).since_last_sent_ns, 390 * kMs);
}

// Counts the force-key-unit events that get past the limiter, as the RTP
// session upstream of webrtcbin's pad would see them.
struct UpstreamCount {
  int key_frame_requests = 0;
};

gboolean count_upstream(GstPad *pad, GstObject *, GstEvent *event) {
  if (gst_video_event_is_force_key_unit(event)) {
    ++static_cast<UpstreamCount *>(gst_pad_get_element_private(pad))->key_frame_requests;
  }
  gst_event_unref(event);
  return TRUE;
}

GstEvent *key_frame_request() { return gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0); }

TEST(KeyFrameRequestLimiter, OnePlaceForRequestsFromDownstreamAndFromThePadItself) {
  gst_init(nullptr, nullptr);
  UpstreamCount upstream;
  GstPad *source = gst_pad_new("src", GST_PAD_SRC);
  GstPad *downstream = gst_pad_new("sink", GST_PAD_SINK);
  gst_pad_set_element_private(source, &upstream);
  gst_pad_set_event_function(source, count_upstream);
  gst_pad_set_chain_function(downstream, [](GstPad *, GstObject *, GstBuffer *buffer) {
    gst_buffer_unref(buffer);
    return GST_FLOW_OK;
  });
  ASSERT_EQ(gst_pad_link(source, downstream), GST_PAD_LINK_OK);
  gst_pad_set_active(source, TRUE);
  gst_pad_set_active(downstream, TRUE);
  // Short, so that the held-back request is soon due.
  constexpr int64_t kIntervalMs = 200;
  limit_key_frame_requests(source, std::make_shared<KeyFrameRequestLimiter>(kIntervalMs * kMs));

  // A depayloader's request on a lost packet, then the watchdog's and a
  // decoder's within the interval: one reaches the session at once.
  const int64_t first_ns = g_get_monotonic_time() * 1000;
  EXPECT_TRUE(gst_pad_push_event(downstream, key_frame_request()));
  EXPECT_TRUE(gst_pad_send_event(source, key_frame_request()));
  EXPECT_TRUE(gst_pad_push_event(downstream, key_frame_request()));
  const bool within_interval = g_get_monotonic_time() * 1000 - first_ns < kIntervalMs * kMs;
  if (within_interval) {
    EXPECT_EQ(upstream.key_frame_requests, 1);
  }
  // Other upstream events pass untouched.
  EXPECT_TRUE(gst_pad_push_event(downstream, gst_event_new_reconfigure()));

  // The two held back leave as one, with a packet once the interval is over.
  const int64_t deadline_ns = g_get_monotonic_time() * 1000 + 10'000 * kMs;
  while (upstream.key_frame_requests < 2 && g_get_monotonic_time() * 1000 < deadline_ns) {
    ASSERT_EQ(gst_pad_push(source, gst_buffer_new()), GST_FLOW_OK);
    g_usleep(1000);
  }
  EXPECT_EQ(upstream.key_frame_requests, 2);

  gst_object_unref(downstream);
  gst_object_unref(source);
}

}  // namespace
}  // namespace plumo::gst
