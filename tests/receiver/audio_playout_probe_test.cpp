// When received sound is heard: the probe must find the sink that plays,
// also inside a bin as autoaudiosink wraps it, and report every buffer's PTS
// with the time it reaches the sink (a discarding sink has no device delay).
#include "receiver/sdk/gst/timing/audio_playout_probe.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace plumo::gst {
namespace {

constexpr int64_t kMs = 1000000;

// A sink as make_audio_output gives it: the element itself, or a bin around it.
GstElement *make_output(bool wrapped) {
  GstElement *sink = gst_element_factory_make("fakesink", nullptr);
  g_object_set(sink, "sync", FALSE, nullptr);
  if (!wrapped) return sink;
  GstElement *bin = gst_bin_new(nullptr);
  gst_bin_add(GST_BIN(bin), sink);
  GstPad *pad = gst_element_get_static_pad(sink, "sink");
  gst_element_add_pad(bin, gst_ghost_pad_new("sink", pad));
  gst_object_unref(pad);
  return bin;
}

TEST(AudioPlayoutProbe, ReportsEachBufferAtTheSinkThatPlaysIt) {
  gst_init(nullptr, nullptr);
  for (const bool wrapped : {false, true}) {
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *source = gst_element_factory_make("audiotestsrc", nullptr);
    g_object_set(source, "num-buffers", 4, "samplesperbuffer", 480, nullptr);
    GstElement *output = make_output(wrapped);
    gst_bin_add_many(GST_BIN(pipeline), source, output, nullptr);
    GstCaps *rate = gst_caps_from_string("audio/x-raw,rate=48000");
    ASSERT_TRUE(gst_element_link_filtered(source, output, rate));
    gst_caps_unref(rate);

    std::mutex mutex;
    std::vector<std::pair<int64_t, int64_t>> heard;  // guarded by mutex
    watch_audio_playout(output, [&](int64_t pts_ns, int64_t heard_at_ns) {
      std::lock_guard lock(mutex);
      heard.emplace_back(pts_ns, heard_at_ns);
    });
    const int64_t started = g_get_monotonic_time() * 1000;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *end =
        gst_bus_timed_pop_filtered(bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const int64_t ended = g_get_monotonic_time() * 1000;
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);

    std::lock_guard lock(mutex);
    ASSERT_EQ(heard.size(), 4u) << (wrapped ? "in a bin" : "the sink itself");
    for (size_t i = 0; i < heard.size(); ++i) {
      EXPECT_EQ(heard[i].first, static_cast<int64_t>(i) * 10 * kMs);
      EXPECT_GE(heard[i].second, started);
      EXPECT_LE(heard[i].second, ended);
    }
  }
}

}  // namespace
}  // namespace plumo::gst
