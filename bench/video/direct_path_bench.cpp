// Cost of each stage of the direct display path per frame, for a full-HD
// window: the hand-over of a decoded picture to the presenting thread (its
// planes copied), the conversion and scaling of the picture into the
// window's pixels (unturned and turned a quarter), the blend of a page that
// draws boxes over part of the picture, and the shared-memory put to an X
// window (the hand-over and the put only with a display, e.g. Xvfb; the X
// server's own copy is not counted). The reference is the glass benchmark's
// floor: its conversion pass, the GStreamer element it runs, on the same
// picture in the same run, so that the conversion's time reads as a ratio.
// CPU time is the whole process's: the converters work on several threads.
#include <benchmark/benchmark.h>
#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "floor_conversion.h"
#include "receiver/platform/gtk/direct_presenter.h"
#include "receiver/platform/gtk/x11_shm_output.h"
#include "receiver/video/frame_converter.h"
#include "receiver/video/page_overlay.h"

namespace plumo {
namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// A decoded picture with a ramp in every plane, limited-range BT.709 as an
// HD phone sends it.
struct I420Picture {
  int width, height;
  std::vector<uint8_t> y, u, v;
  I420Picture(int w, int h) : width(w), height(h), y(w * h), u(w * h / 4), v(w * h / 4) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(16 + i % 220);
    for (size_t i = 0; i < u.size(); ++i) {
      u[i] = static_cast<uint8_t>(16 + (i * 3) % 224);
      v[i] = static_cast<uint8_t>(240 - (i * 5) % 224);
    }
  }
  I420FrameView view() const {
    return I420FrameView{width,     height,    y.data(),
                         u.data(),  v.data(),  width,
                         width / 2, width / 2, {VideoColorimetry::Matrix::Bt709, VideoColorimetry::Range::Limited},
                         {}};
  }
};

// Picture height `range(0)` (720 or 1080, 16:9), `range(1)` quarter turns.
void BM_ConvertIntoFullHdWindow(benchmark::State &state) {
  gst_init(nullptr, nullptr);
  const int height = static_cast<int>(state.range(0));
  const I420Picture picture(height * 16 / 9, height);
  std::vector<uint8_t> screen(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4);
  const BgrxImageView target{screen.data(), kScreenWidth, kScreenHeight, kScreenWidth * 4};
  FrameConverter converter;
  const int turns = static_cast<int>(state.range(1));
  for (auto _ : state) benchmark::DoNotOptimize(converter.convert(picture.view(), turns, target));
}
BENCHMARK(BM_ConvertIntoFullHdWindow)
    ->Args({720, 0})
    ->Args({1080, 0})
    ->Args({720, 1})
    ->Args({1080, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The floor's conversion pass (bench/glass/floor_conversion.h) of the same
// pictures into full-HD BGRx, as an element between an appsrc and an appsink:
// the element's own hand-over between threads is counted, as the presenting
// thread's is in plumo-tv's.
void BM_FloorConvertIntoFullHdWindow(benchmark::State &state) {
  gst_init(nullptr, nullptr);
  const int height = static_cast<int>(state.range(0));
  const I420Picture picture(height * 16 / 9, height);
  const std::string description =
      "appsrc name=in format=time caps=video/x-raw,format=I420,width=" + std::to_string(picture.width) +
      ",height=" + std::to_string(picture.height) + ",framerate=0/1,colorimetry=bt709 ! " +
      *plumo::bench::FloorConversion(std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight)) +
      " ! capsfilter caps=video/x-raw,format=BGRx ! appsink name=out sync=false";
  GError *error = nullptr;
  GstElement *pipeline = gst_parse_launch(description.c_str(), &error);
  if (error) {
    state.SkipWithError(error->message);
    g_error_free(error);
    if (pipeline) gst_object_unref(pipeline);
    return;
  }
  GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "in");
  GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  // One buffer with the three planes packed, pushed again each time (read only).
  std::vector<uint8_t> planes(picture.y);
  planes.insert(planes.end(), picture.u.begin(), picture.u.end());
  planes.insert(planes.end(), picture.v.begin(), picture.v.end());
  GstBuffer *buffer = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, planes.data(), planes.size(), 0,
                                                  planes.size(), nullptr, nullptr);
  for (auto _ : state) {
    gst_app_src_push_buffer(GST_APP_SRC(source), gst_buffer_ref(buffer));
    GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample) {
      state.SkipWithError("the floor's conversion gave no picture");
      break;
    }
    gst_sample_unref(sample);
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_buffer_unref(buffer);
  gst_object_unref(sink);
  gst_object_unref(source);
  gst_object_unref(pipeline);
}
BENCHMARK(BM_FloorConvertIntoFullHdWindow)
    ->Arg(720)
    ->Arg(1080)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// A page of the window's size whose boxes cover `range(0)` % of its tiles'
// rows (a box strip across the top), half transparent; blended and restored.
void BM_BlendPageOverFullHdPicture(benchmark::State &state) {
  std::vector<uint32_t> page(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  const int covered_rows = kScreenHeight * static_cast<int>(state.range(0)) / 100;
  std::fill(page.begin(), page.begin() + static_cast<size_t>(covered_rows) * kScreenWidth, 0x80808080u);
  const PageImage image(0, 0, kScreenWidth, kScreenHeight, reinterpret_cast<const uint8_t *>(page.data()),
                        kScreenWidth * 4);
  std::vector<uint8_t> screen(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0x40);
  const BgrxImageView picture{screen.data(), kScreenWidth, kScreenHeight, kScreenWidth * 4};
  PageImage::Saved saved;
  for (auto _ : state) {
    image.blend_over(picture, 0, 0, &saved);
    PageImage::restore(picture, saved);
  }
}
BENCHMARK(BM_BlendPageOverFullHdPicture)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// The statistics panel as the page draws it at full HD: a 1000x400 box in the
// bottom-left corner, black at 72 % over the picture, with a line of light
// text in every 35 rows; blended over each frame, as the presenter does (the
// picture under it is kept, never put back: the next frame replaces it).
void BM_BlendStatisticsPanelOverFullHdPicture(benchmark::State &state) {
  constexpr int kLeft = 22, kTop = 658, kWidth = 1000, kHeight = 400;
  constexpr uint32_t kBox = 0xb8000000u, kText = 0xff9ecbffu;
  std::vector<uint32_t> page(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  for (int y = kTop; y < kTop + kHeight; ++y) {
    const bool text_row = (y - kTop) % 35 >= 10 && (y - kTop) % 35 < 28;
    for (int x = kLeft; x < kLeft + kWidth; ++x) {
      page[static_cast<size_t>(y) * kScreenWidth + x] = text_row && x % 7 < 2 ? kText : kBox;
    }
  }
  const PageImage image(0, 0, kScreenWidth, kScreenHeight, reinterpret_cast<const uint8_t *>(page.data()),
                        kScreenWidth * 4);
  std::vector<uint8_t> screen(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0x40);
  const BgrxImageView picture{screen.data(), kScreenWidth, kScreenHeight, kScreenWidth * 4};
  PageImage::Saved saved;
  for (auto _ : state) image.blend_over(picture, 0, 0, &saved);
}
BENCHMARK(BM_BlendStatisticsPanelOverFullHdPicture)->Unit(benchmark::kMillisecond);

// One full-HD put to a window of the display in DISPLAY, waited for. The
// connection and window live for the whole run: an X server without clients
// resets itself and refuses connections meanwhile.
void BM_ShmPutFullHd(benchmark::State &state) {
  const char *display = std::getenv("DISPLAY");
  static std::string error;
  static std::unique_ptr<X11ShmOutput> output = display ? X11ShmOutput::connect(display, &error) : nullptr;
  if (!output) {
    state.SkipWithError(display ? error.c_str() : "no DISPLAY");
    return;
  }
  static const xcb_window_t window = [display] {
    xcb_connection_t *xcb = xcb_connect(display, nullptr);
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    const xcb_window_t id = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, kScreenWidth, kScreenHeight, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(xcb, id);
    xcb_flush(xcb);
    return id;  // the connection stays open, and with it the window
  }();
  const BgrxImageView image = output->image(0, kScreenWidth, kScreenHeight);
  std::fill(image.pixels, image.pixels + static_cast<size_t>(image.stride) * image.height, 0x80);
  for (auto _ : state) benchmark::DoNotOptimize(output->put(0, window, 0, 0));
}
BENCHMARK(BM_ShmPutFullHd)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The hand-over of a decoded picture of height `range(0)` to a presenter on
// the display in DISPLAY, as the streaming thread makes it: the planes copied
// and the presenting thread woken. The presenter has no window yet, so it
// puts nothing.
void BM_SubmitToPresenter(benchmark::State &state) {
  const char *display = std::getenv("DISPLAY");
  std::string error;
  const std::unique_ptr<DirectPresenter> presenter = display ? DirectPresenter::start(display, &error) : nullptr;
  if (!presenter) {
    state.SkipWithError(display ? error.c_str() : "no DISPLAY");
    return;
  }
  const int height = static_cast<int>(state.range(0));
  const I420Picture picture(height * 16 / 9, height);
  for (auto _ : state) benchmark::DoNotOptimize(presenter->submit(picture.view()));
}
BENCHMARK(BM_SubmitToPresenter)->Arg(720)->Arg(1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace plumo

BENCHMARK_MAIN();
