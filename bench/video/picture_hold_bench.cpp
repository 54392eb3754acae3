// What the picture's hold costs a picture when nothing is held: the time from
// a decoded 1080p picture leaving the decoder to its arrival at the video
// sink with the hold attached, against a direct link in the same run (the
// reference), and against a queue always in the path (one more thread
// hand-over per picture, as when the hold's queue stayed linked in).
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>

#include <condition_variable>
#include <memory>
#include <mutex>

#include "receiver/sdk/gst/media/picture_hold.h"

namespace plumo::gst {
namespace {

enum class Path { kDirect, kHoldAttached, kQueue };

// appsrc -> [the hold's path] -> appsink; counts what reaches the sink.
class PicturePath {
 public:
  explicit PicturePath(Path path) {
    gst_init(nullptr, nullptr);
    source_ = gst_element_factory_make("appsrc", nullptr);
    gst_util_set_object_arg(G_OBJECT(source_), "format", "time");
    g_object_set(source_, "is-live", TRUE, nullptr);
    GstCaps *full_hd = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, 1920,
                                           "height", G_TYPE_INT, 1080, nullptr);
    gst_app_src_set_caps(GST_APP_SRC(source_), full_hd);
    gst_caps_unref(full_hd);
    pipeline_ = gst_pipeline_new(nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    g_object_set(sink, "sync", FALSE, "drop", TRUE, "max-buffers", 1u, "emit-signals", TRUE, nullptr);
    g_signal_connect(sink, "new-sample", G_CALLBACK(on_sample), this);
    gst_bin_add_many(GST_BIN(pipeline_), source_, sink, nullptr);
    if (path == Path::kQueue) {
      GstElement *queue = gst_element_factory_make("queue", nullptr);
      gst_bin_add(GST_BIN(pipeline_), queue);
      gst_element_link_many(source_, queue, sink, nullptr);
    } else {
      gst_element_link(source_, sink);
    }
    if (path == Path::kHoldAttached) hold_ = PictureHold::attach(GST_BIN(pipeline_), source_, sink);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  ~PicturePath() {
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
  }

  // Pushes one picture and returns once the sink has it.
  void pass_one(GstBuffer *picture) {
    std::unique_lock lock(mutex_);
    const uint64_t arrived_before = arrived_;
    GST_BUFFER_PTS(picture) = next_pts_;
    next_pts_ += GST_SECOND / 30;
    gst_app_src_push_buffer(GST_APP_SRC(source_), gst_buffer_ref(picture));
    arrival_.wait(lock, [&] { return arrived_ > arrived_before; });
  }

 private:
  static GstFlowReturn on_sample(GstAppSink *sink, gpointer self_pointer) {
    auto *self = static_cast<PicturePath *>(self_pointer);
    gst_sample_unref(gst_app_sink_pull_sample(sink));
    {
      std::lock_guard lock(self->mutex_);
      ++self->arrived_;
    }
    self->arrival_.notify_one();
    return GST_FLOW_OK;
  }

  GstElement *pipeline_ = nullptr;
  GstElement *source_ = nullptr;
  std::shared_ptr<PictureHold> hold_;
  GstClockTime next_pts_ = 0;
  std::mutex mutex_;
  std::condition_variable arrival_;
  uint64_t arrived_ = 0;  // guarded
};

constexpr const char *kPathLabels[] = {
    "direct link (reference)",
    "hold attached, nothing held",
    "a queue always in the path",
};

void BM_DecodedPictureToSink(benchmark::State &state) {
  PicturePath path(static_cast<Path>(state.range(0)));
  GstBuffer *picture = gst_buffer_new_allocate(nullptr, 1920 * 1080 * 3 / 2, nullptr);
  for (auto _ : state) path.pass_one(picture);
  gst_buffer_unref(picture);
  state.SetLabel(kPathLabels[state.range(0)]);
}
BENCHMARK(BM_DecodedPictureToSink)
    ->Arg(static_cast<int>(Path::kDirect))
    ->Arg(static_cast<int>(Path::kHoldAttached))
    ->Arg(static_cast<int>(Path::kQueue))
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace plumo::gst

BENCHMARK_MAIN();
