// Pictures held back on a real queue: each leaves no sooner than the hold
// after it came in, none is lost or reordered, and a picture waiting under a
// long hold leaves as soon as the hold is taken back.
#include "receiver/sdk/gst/picture_hold.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace plumo::gst {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// appsrc -> the hold's queue -> appsink, recording when each picture (by its
// PTS, in ms) went in and came out.
class HeldPictures {
 public:
  HeldPictures() {
    gst_init(nullptr, nullptr);
    pipeline_ = gst_pipeline_new(nullptr);
    source_ = gst_element_factory_make("appsrc", nullptr);
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=I420,width=16,height=16,framerate=30/1");
    g_object_set(source_, "is-live", TRUE, "format", GST_FORMAT_TIME, "caps", caps, nullptr);
    gst_caps_unref(caps);
    queue_ = PictureHold::make_queue(&hold);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink, "sync", FALSE, "emit-signals", TRUE, nullptr);
    g_signal_connect(sink, "new-sample", G_CALLBACK(on_sample), this);
    gst_bin_add_many(GST_BIN(pipeline_), source_, queue_, sink, nullptr);
    gst_element_link_many(source_, queue_, sink, nullptr);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  ~HeldPictures() {
    hold->set_hold(0ms);  // stopping waits for a held picture
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
  }

  void push(int pts_ms) {
    GstBuffer *picture = gst_buffer_new_allocate(nullptr, 16 * 16 * 3 / 2, nullptr);
    GST_BUFFER_PTS(picture) = static_cast<GstClockTime>(pts_ms) * GST_MSECOND;
    {
      std::lock_guard lock(mutex_);
      pushed_[pts_ms] = Clock::now();
    }
    gst_app_src_push_buffer(GST_APP_SRC(source_), picture);
  }
  // Pictures in the queue, not counting one that waits to leave it.
  unsigned queued() const {
    guint level = 0;
    g_object_get(queue_, "current-level-buffers", &level, nullptr);
    return level;
  }
  size_t received() const {
    std::lock_guard lock(mutex_);
    return order_.size();
  }
  std::vector<int> order() const {
    std::lock_guard lock(mutex_);
    return order_;
  }
  // Pushed to received, per picture in the order received.
  std::vector<std::chrono::milliseconds> held_for() const {
    std::lock_guard lock(mutex_);
    std::vector<std::chrono::milliseconds> held;
    for (int pts : order_) {
      held.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(received_.at(pts) - pushed_.at(pts)));
    }
    return held;
  }

  std::shared_ptr<PictureHold> hold;

 private:
  static GstFlowReturn on_sample(GstAppSink *sink, gpointer self_pointer) {
    auto *self = static_cast<HeldPictures *>(self_pointer);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    const int pts_ms = static_cast<int>(GST_BUFFER_PTS(gst_sample_get_buffer(sample)) / GST_MSECOND);
    gst_sample_unref(sample);
    std::lock_guard lock(self->mutex_);
    self->received_[pts_ms] = Clock::now();
    self->order_.push_back(pts_ms);
    return GST_FLOW_OK;
  }

  GstElement *pipeline_ = nullptr;
  GstElement *source_ = nullptr;
  GstElement *queue_ = nullptr;
  mutable std::mutex mutex_;
  std::map<int, Clock::time_point> pushed_, received_;  // guarded
  std::vector<int> order_;                              // guarded
};

TEST(PictureHold, EachPictureLeavesAfterTheHoldNoneLostOrReordered) {
  HeldPictures pictures;
  constexpr auto kHold = 50ms;
  pictures.hold->set_hold(kHold);
  // Pictures closer together than the hold: several wait at once.
  std::vector<int> sent;
  for (int i = 0; i < 10; ++i) {
    sent.push_back(i * 10);
    pictures.push(i * 10);
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(wait_until([&] { return pictures.received() == sent.size(); }, 10s));
  EXPECT_EQ(pictures.order(), sent);
  for (const auto held : pictures.held_for()) EXPECT_GE(held, kHold);
}

TEST(PictureHold, AWaitingPictureLeavesOnceTheHoldIsTakenBack) {
  HeldPictures pictures;
  pictures.hold->set_hold(1h);
  pictures.push(0);
  pictures.push(33);
  // The second stays queued only while the first waits.
  ASSERT_TRUE(wait_until([&] { return pictures.queued() == 1; }, 10s));
  EXPECT_EQ(pictures.received(), 0u);
  pictures.hold->set_hold(0ms);
  EXPECT_TRUE(wait_until([&] { return pictures.received() == 2; }, 10s));
}

}  // namespace
}  // namespace plumo::gst
