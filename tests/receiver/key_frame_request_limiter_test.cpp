// Which key-frame requests reach the sender (tables of request times), and
// that the limiter sits where every request passes: on the video pad, for
// requests pushed up from downstream (depayloader, decoder) and for those sent
// on the pad itself (the watchdog and the latency guard).
#include "receiver/sdk/gst/key_frame_request_limiter.h"

#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <vector>

namespace plumo::gst {
namespace {

constexpr int64_t kMs = 1'000'000;

struct LimiterCase {
  const char *name;
  std::vector<int64_t> request_ms;
  std::vector<bool> sent;
};

TEST(KeyFrameRequestLimiter, LetsARequestThroughOnlyWhenTheLastOneSentIsOldEnough) {
  const std::vector<LimiterCase> cases = {
      {"the first request goes", {0}, {true}},
      {"a burst of loss: only its first request goes",
       {1000, 1001, 1005, 1040, 1390},
       {true, false, false, false, false}},
      {"exactly the interval after the last one sent goes", {0, 400}, {true, true}},
      {"just short of the interval is dropped", {0, 399}, {true, false}},
      {"the interval runs from the last one sent, not the last one dropped",
       {0, 300, 600, 700, 900},
       {true, false, true, false, false}},
      {"requests spaced wider than the interval all go", {0, 500, 1000, 5000}, {true, true, true, true}},
      {"a clock that starts at zero: the first request still goes", {0, 0}, {true, false}},
  };
  for (const auto &test : cases) {
    KeyFrameRequestLimiter limiter(400 * kMs);
    std::vector<bool> sent;
    uint64_t dropped = 0;
    for (const int64_t at : test.request_ms) {
      const auto decision = limiter.on_request(at * kMs);
      sent.push_back(decision.send);
      if (!decision.send) ++dropped;
      EXPECT_EQ(decision.dropped_so_far, dropped) << test.name;
    }
    EXPECT_EQ(sent, test.sent) << test.name;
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
  ASSERT_EQ(gst_pad_link(source, downstream), GST_PAD_LINK_OK);
  gst_pad_set_active(source, TRUE);
  gst_pad_set_active(downstream, TRUE);
  limit_key_frame_requests(source, std::make_shared<KeyFrameRequestLimiter>());

  // A depayloader's request on a lost packet, then the watchdog's and a
  // decoder's within the interval: one reaches the session.
  EXPECT_TRUE(gst_pad_push_event(downstream, key_frame_request()));
  EXPECT_TRUE(gst_pad_send_event(source, key_frame_request()));
  EXPECT_TRUE(gst_pad_push_event(downstream, key_frame_request()));
  EXPECT_EQ(upstream.key_frame_requests, 1);
  // Other upstream events pass untouched.
  EXPECT_TRUE(gst_pad_push_event(downstream, gst_event_new_reconfigure()));

  gst_object_unref(downstream);
  gst_object_unref(source);
}

}  // namespace
}  // namespace plumo::gst
