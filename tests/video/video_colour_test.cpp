// Colours on screen follow the stream's own colorimetry. Colour bars made by
// GStreamer go through the receiver's real decoding branch (depayloader,
// decoder, appsink, track) into the layer, and the screenshot must show each
// bar in its true colour: reading limited-range BT.709 as full-range BT.601,
// as the layer once did, misses by 20-40 per channel.
//
// The encoders installed here write no colour description into the stream,
// so what the decoder reports is GStreamer's default for the picture size:
// limited-range BT.709 for HD, BT.601 below. Full range cannot travel through
// them; those rows feed converted frames straight into the track's appsink.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "receiver/platform/gtk/glib_main_queue.h"
#include "receiver/platform/gtk/plumo_video_layer.h"
#include "receiver/sdk/gst/media/gst_video_track.h"
#include "receiver/sdk/gst/media/media_branches.h"
#include "tests/support/stage_window.h"
#include "tests/video/display_readback.h"

namespace plumo {
namespace {

// Hands the track's frames to the layer the way the receiver does.
class LayerRenderer final : public sdk::VideoRenderer {
 public:
  explicit LayerRenderer(PlumoVideoLayer &layer) : layer_(layer) {}
  void set_size(int, int) override {}
  void render_frame(const sdk::VideoFrame &frame) override {
    const auto i420 = frame.to_i420();
    if (!i420) return;
    layer_.display_frame(I420FrameView{i420->width(),
                                       i420->height(),
                                       i420->data_y(),
                                       i420->data_u(),
                                       i420->data_v(),
                                       i420->stride_y(),
                                       i420->stride_u(),
                                       i420->stride_v(),
                                       i420->colorimetry(),
                                       {}});
  }

 private:
  PlumoVideoLayer &layer_;
};

struct ColourCase {
  const char *name;
  int width, height;
  const char *colorimetry;  // of the I420 frames the encoder (or the appsink) is given
  const char *encoding;     // null: no encoder, frames go straight to the track
  const char *encoder;
  const char *payloader;
};

void PrintTo(const ColourCase &c, std::ostream *out) { *out << c.name; }

// A playing pipeline whose frames reach the layer through a real track.
class ColourSource {
 public:
  ColourSource(const ColourCase &c, PlumoVideoLayer &layer) : renderer_(std::make_shared<LayerRenderer>(layer)) {
    const std::string raw =
        "videotestsrc pattern=smpte100 is-live=true ! video/x-raw,format=RGBx,framerate=30/1,width=" +
        std::to_string(c.width) + ",height=" + std::to_string(c.height) +
        " ! videoconvert ! video/x-raw,format=I420,colorimetry=" + c.colorimetry;
    const std::string description =
        c.encoding ? raw + " ! " + c.encoder + " ! " + c.payloader + " name=payloader" : raw + " ! appsink name=sink";
    GError *error = nullptr;
    pipeline_ = gst_parse_launch(description.c_str(), &error);
    if (!pipeline_) {
      ADD_FAILURE() << description << ": " << error->message;
      g_error_free(error);
      return;
    }
    if (c.encoding) {
      GstElement *payloader = gst_bin_get_by_name(GST_BIN(pipeline_), "payloader");
      GstPad *source = gst_element_get_static_pad(payloader, "src");
      track_ = gst::link_video_branch(GST_BIN(pipeline_), source, c.encoding, "video").track;
      gst_object_unref(source);
      gst_object_unref(payloader);
    } else {
      track_ = std::make_shared<gst::GstVideoTrack>("video");
      GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline_), "sink");
      g_object_set(sink, "sync", FALSE, "drop", TRUE, "max-buffers", 1u, nullptr);
      track_->connect(GST_APP_SINK(sink));
      gst_object_unref(sink);
    }
    if (!track_) {
      ADD_FAILURE() << "the decoding branch for " << c.encoding << " does not link";
      return;
    }
    track_->add_renderer(renderer_);
    gst_element_set_state(pipeline_, GST_STATE_PLAYING);
  }
  ~ColourSource() {
    if (!pipeline_) return;
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    gst_object_unref(pipeline_);
  }
  ColourSource(const ColourSource &) = delete;
  ColourSource &operator=(const ColourSource &) = delete;

 private:
  std::shared_ptr<LayerRenderer> renderer_;
  std::shared_ptr<gst::GstVideoTrack> track_;
  GstElement *pipeline_ = nullptr;
};

// SMPTE 100 % bars, left to right, each a seventh of the picture's width.
constexpr test::Rgb kBars[] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                               {255, 0, 255},   {255, 0, 0},   {0, 0, 255}};
constexpr int kTolerance = 10;

class VideoColours : public ::testing::TestWithParam<ColourCase> {
 protected:
  static void SetUpTestSuite() { gst_init(nullptr, nullptr); }
};

TEST_P(VideoColours, BarsShowInTheirTrueColours) {
  const ColourCase &c = GetParam();
  constexpr int kStageWidth = 640, kStageHeight = 480;
  test::StageWindow window(kStageWidth, kStageHeight, "rgb(128, 128, 0)");
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());
  layer.attach_to_stage(window.video_stage);
  ASSERT_TRUE(test::run_until([&] { return gtk_widget_get_first_child(window.stage) != nullptr; }, 5000));
  ColourSource source(c, layer);

  // The picture is fitted to the stage's width, centred vertically.
  const double shown_height = static_cast<double>(kStageWidth) * c.height / c.width;
  const int middle_y = kStageHeight / 2;
  auto bar_x = [&](size_t bar) { return static_cast<int>((bar + 0.5) * kStageWidth / std::size(kBars)); };
  ASSERT_LT(shown_height / 2, middle_y + 1.0);
  test::Screenshot shot;
  // Frames keep coming while the screenshots are taken: the main loop runs
  // freely between them, so that the redraw (at a lower priority than the
  // frames' hand-over) is not starved by a loop that turns once per shot.
  const bool matched = test::run_until(
      [&] {
        test::run_for(100);
        shot = test::Screenshot::take();
        for (size_t bar = 0; bar < std::size(kBars); ++bar) {
          if (!test::near(shot.at(bar_x(bar), middle_y), kBars[bar], kTolerance)) return false;
        }
        return true;
      },
      20000);
  if (!matched) shot.save(std::string("video_colours_") + c.name + ".png");
  for (size_t bar = 0; bar < std::size(kBars); ++bar) {
    EXPECT_TRUE(test::near(shot.at(bar_x(bar), middle_y), kBars[bar], kTolerance))
        << c.name << ", bar " << bar << ": expected " << test::to_string(kBars[bar]) << ", found "
        << test::to_string(shot.at(bar_x(bar), middle_y));
  }
}

INSTANTIATE_TEST_SUITE_P(
    MatrixAndRange, VideoColours,
    ::testing::Values(ColourCase{"bt709_limited_h264_hd", 1280, 720, "bt709", "H264", "openh264enc", "rtph264pay"},
                      ColourCase{"bt601_limited_vp8_sd", 320, 240, "bt601", "VP8", "vp8enc deadline=1", "rtpvp8pay"},
                      ColourCase{"bt709_full", 320, 180, "1:3:5:1", nullptr, nullptr, nullptr},
                      ColourCase{"bt601_full", 320, 180, "1:4:0:0", nullptr, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ColourCase> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plumo
