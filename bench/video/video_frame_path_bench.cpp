// Cost of the video layer's frame path for one 1080p frame: the I420 -> NV12
// conversion on the streaming thread, and the upload of both planes plus the
// draw on the main thread (with the result waited for, as the compositor
// would). Run on the machine that shows the video; with Mesa's llvmpipe the
// GL figures are software rendering.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/video/headless_gl_context.h"
#include "receiver/platform/gtk/nv12_gl_renderer.h"
#include "receiver/video/layer_geometry.h"
#include "receiver/video/nv12_frame.h"

namespace plumo {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A decoded 1080p picture with a ramp in every plane.
struct I420Picture {
  std::vector<uint8_t> y, u, v;
  I420Picture() : y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < u.size(); ++i) {
      u[i] = static_cast<uint8_t>(i * 3);
      v[i] = static_cast<uint8_t>(255 - i * 5);
    }
  }
  I420FrameView view() const {
    return I420FrameView{kWidth, kHeight, y.data(), u.data(), v.data(), kWidth, kWidth / 2, kWidth / 2, {}, {}};
  }
};

void BM_ConvertI420ToNv12_1080p(benchmark::State &state) {
  const I420Picture picture;
  for (auto _ : state) {
    std::unique_ptr<Nv12Frame> frame = convert_i420_to_nv12(picture.view());
    benchmark::DoNotOptimize(frame->chroma.get());
  }
  state.SetBytesProcessed(state.iterations() * (kWidth * kHeight * 3 / 2));
}
BENCHMARK(BM_ConvertI420ToNv12_1080p)->Unit(benchmark::kMillisecond);

// Upload and draw at rotation `range(0)` into a full-HD framebuffer.
void BM_UploadAndDrawNv12_1080p(benchmark::State &state) {
  bench::HeadlessGlContext gl(kWidth, kHeight);
  if (!gl.error().empty()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  Nv12GlRenderer renderer;
  std::string error;
  if (!renderer.init(false, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::unique_ptr<Nv12Frame> frame = convert_i420_to_nv12(I420Picture().view());
  const int32_t degrees = static_cast<int32_t>(state.range(0));
  const auto corners = picture_corners(Size{kWidth, kHeight}, Size{kWidth, kHeight}, degrees);
  for (auto _ : state) {
    renderer.upload(*frame);
    renderer.draw(corners);
    glFinish();
  }
  renderer.release();
  state.SetLabel(gl.renderer());
}
BENCHMARK(BM_UploadAndDrawNv12_1080p)
    ->Arg(0)
    ->Arg(90)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace plumo

BENCHMARK_MAIN();
