// Pictures held back on a real pipeline: each leaves no sooner than the hold
// after it came in, none is lost or reordered, a picture waiting under a long
// hold leaves as soon as the hold is taken back (or the stream is flushed or
// stopped), and the queue is in the path only while a hold is set.
#include "receiver/sdk/gst/media/picture_hold.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/gobject_ptr.h"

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

// appsrc -> appsink with the hold between them, recording when each picture
// (by its PTS, in ms) went in and came out, and whether it came by the
// queue's thread or straight from the source's.
class HeldPictures {
 public:
  HeldPictures() {
    gst_init(nullptr, nullptr);
    pipeline_ = gst_pipeline_new(nullptr);
    source_ = gst_element_factory_make("appsrc", nullptr);
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=I420,width=16,height=16,framerate=30/1");
    g_object_set(source_, "is-live", TRUE, "format", GST_FORMAT_TIME, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink, "sync", FALSE, "async", FALSE, "emit-signals", TRUE, nullptr);
    g_signal_connect(sink, "new-sample", G_CALLBACK(on_sample), this);
    gst_bin_add_many(GST_BIN(pipeline_), source_, sink, nullptr);
    gst_element_link(source_, sink);
    hold = PictureHold::attach(GST_BIN(pipeline_), source_, sink);
    queue_ = find_queue();
    GObjectPtr<GstPad> exit(gst_element_get_static_pad(queue_, "src"));
    gst_pad_add_probe(exit.get(), GST_PAD_PROBE_TYPE_BUFFER, at_exit, this, nullptr);
    source_pad_.reset(gst_element_get_static_pad(source_, "src"));
    gst_pad_add_probe(source_pad_.get(), GST_PAD_PROBE_TYPE_BUFFER, on_source_push, this, nullptr);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  ~HeldPictures() {
    open_exit();
    hold->stop();
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
  }

  // A flush through the hold's queue (as a flushing source would send it).
  void flush() {
    GObjectPtr<GstPad> entry(gst_element_get_static_pad(queue_, "sink"));
    gst_pad_send_event(entry.get(), gst_event_new_flush_start());
    gst_pad_send_event(entry.get(), gst_event_new_flush_stop(FALSE));
  }
  // Pictures stop at the queue's exit (after their hold) until it opens.
  void close_exit() {
    std::lock_guard lock(gate_mutex_);
    exit_closed_ = true;
  }
  void open_exit() {
    {
      std::lock_guard lock(gate_mutex_);
      exit_closed_ = false;
    }
    gate_.notify_all();
  }
  bool waiting_at_exit() const {
    std::lock_guard lock(gate_mutex_);
    return waiting_at_exit_;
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

  // Per picture in the order received: whether it came by the queue.
  std::vector<bool> came_by_queue() const {
    std::lock_guard lock(mutex_);
    std::vector<bool> by_queue;
    for (int pts : order_) by_queue.push_back(received_on_.at(pts) != pushed_on_.at(pts));
    return by_queue;
  }

  std::shared_ptr<PictureHold> hold;

 private:
  GstElement *find_queue() const {
    GstElement *found = nullptr;
    GstIterator *children = gst_bin_iterate_elements(GST_BIN(pipeline_));
    GValue child = G_VALUE_INIT;
    while (gst_iterator_next(children, &child) == GST_ITERATOR_OK) {
      auto *element = GST_ELEMENT(g_value_get_object(&child));
      if (g_str_equal(GST_OBJECT_NAME(gst_element_get_factory(element)), "queue")) found = element;
      g_value_reset(&child);
    }
    g_value_unset(&child);
    gst_iterator_free(children);
    return found;
  }

  static int pts_ms_of(GstBuffer *picture) { return static_cast<int>(GST_BUFFER_PTS(picture) / GST_MSECOND); }

  static GstPadProbeReturn on_source_push(GstPad *, GstPadProbeInfo *info, gpointer self_pointer) {
    auto *self = static_cast<HeldPictures *>(self_pointer);
    std::lock_guard lock(self->mutex_);
    self->pushed_on_[pts_ms_of(GST_PAD_PROBE_INFO_BUFFER(info))] = std::this_thread::get_id();
    return GST_PAD_PROBE_OK;
  }

  static GstPadProbeReturn at_exit(GstPad *, GstPadProbeInfo *, gpointer self_pointer) {
    auto *self = static_cast<HeldPictures *>(self_pointer);
    std::unique_lock lock(self->gate_mutex_);
    self->waiting_at_exit_ = self->exit_closed_;
    self->gate_.wait(lock, [&] { return !self->exit_closed_; });
    self->waiting_at_exit_ = false;
    return GST_PAD_PROBE_OK;
  }

  static GstFlowReturn on_sample(GstAppSink *sink, gpointer self_pointer) {
    auto *self = static_cast<HeldPictures *>(self_pointer);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    const int pts_ms = pts_ms_of(gst_sample_get_buffer(sample));
    gst_sample_unref(sample);
    std::lock_guard lock(self->mutex_);
    self->received_[pts_ms] = Clock::now();
    self->received_on_[pts_ms] = std::this_thread::get_id();
    self->order_.push_back(pts_ms);
    return GST_FLOW_OK;
  }

  GstElement *pipeline_ = nullptr;
  GstElement *source_ = nullptr;
  GstElement *queue_ = nullptr;
  GObjectPtr<GstPad> source_pad_;
  mutable std::mutex mutex_;
  std::map<int, Clock::time_point> pushed_, received_;      // guarded
  std::map<int, std::thread::id> pushed_on_, received_on_;  // guarded
  std::vector<int> order_;                                  // guarded
  mutable std::mutex gate_mutex_;
  std::condition_variable gate_;
  bool exit_closed_ = false;      // guarded by gate_mutex_
  bool waiting_at_exit_ = false;  // guarded by gate_mutex_
};

std::vector<int> pts_range(int first, int count) {
  std::vector<int> pts;
  for (int i = 0; i < count; ++i) pts.push_back((first + i) * 33);
  return pts;
}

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

TEST(PictureHold, TheQueueIsInThePathOnlyWhileAHoldIsSet) {
  HeldPictures pictures;
  std::vector<int> sent;
  std::vector<bool> expected_by_queue;
  // Each step's pictures all arrive before the next step changes the hold.
  for (const auto &[hold, by_queue] : {std::pair{0ms, false}, {20ms, true}, {0ms, false}, {5ms, true}}) {
    pictures.hold->set_hold(hold);
    for (int pts : pts_range(static_cast<int>(sent.size()), 4)) {
      sent.push_back(pts);
      expected_by_queue.push_back(by_queue);
      pictures.push(pts);
    }
    ASSERT_TRUE(wait_until([&] { return pictures.received() == sent.size(); }, 10s));
  }
  EXPECT_EQ(pictures.order(), sent);
  EXPECT_EQ(pictures.came_by_queue(), expected_by_queue);
}

TEST(PictureHold, TakingTheQueueOutWaitsForThePicturesStillInIt) {
  HeldPictures pictures;
  pictures.close_exit();
  pictures.hold->set_hold(1h);
  for (int pts : pts_range(0, 3)) pictures.push(pts);
  ASSERT_TRUE(wait_until([&] { return pictures.queued() == 2; }, 10s));
  // Released, but the first is slow to leave the queue: the next pictures
  // come while all three are still in it, and go in behind them.
  pictures.hold->set_hold(0ms);
  ASSERT_TRUE(wait_until([&] { return pictures.waiting_at_exit(); }, 10s));
  for (int pts : pts_range(3, 3)) pictures.push(pts);
  ASSERT_TRUE(wait_until([&] { return pictures.queued() == 5; }, 10s));
  pictures.open_exit();
  ASSERT_TRUE(wait_until([&] { return pictures.received() == 6; }, 10s));
  EXPECT_EQ(pictures.order(), pts_range(0, 6));
  // Once the queue is empty, the pictures go straight on again.
  pictures.push(6 * 33);
  ASSERT_TRUE(wait_until([&] { return pictures.received() == 7; }, 10s));
  EXPECT_FALSE(pictures.came_by_queue().back());
}

TEST(PictureHold, AFlushThrowsAwayAHeldPictureAtOnceAndTheHoldStillComesOffAfterwards) {
  HeldPictures pictures;
  pictures.hold->set_hold(1h);
  pictures.push(0);
  pictures.push(33);
  ASSERT_TRUE(wait_until([&] { return pictures.queued() == 1; }, 10s));
  // Returns only once the queue's thread has let go of the held picture.
  pictures.flush();
  pictures.hold->set_hold(0ms);
  pictures.push(66);
  pictures.push(99);
  ASSERT_TRUE(wait_until([&] { return pictures.received() == 2; }, 10s));
  EXPECT_EQ(pictures.order(), (std::vector<int>{66, 99}));
  // What was in the queue went with the flush, so the queue comes out at once.
  EXPECT_EQ(pictures.came_by_queue(), (std::vector<bool>{false, false}));
}

TEST(PictureHold, StoppingLetsHeldPicturesGoAndHoldsNoMore) {
  HeldPictures pictures;
  pictures.hold->set_hold(1h);
  pictures.push(0);
  pictures.push(33);
  ASSERT_TRUE(wait_until([&] { return pictures.queued() == 1; }, 10s));
  pictures.hold->stop();
  ASSERT_TRUE(wait_until([&] { return pictures.received() == 2; }, 10s));
  pictures.hold->set_hold(1h);
  pictures.push(66);
  EXPECT_TRUE(wait_until([&] { return pictures.received() == 3; }, 10s));
}

}  // namespace
}  // namespace plumo::gst
