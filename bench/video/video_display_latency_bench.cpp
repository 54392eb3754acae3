// Time from a decoded 1080p frame reaching the video layer to the window
// frame that shows it, through the real path: conversion on a streaming
// thread, the hop to the main thread, GL upload and draw, and GTK composing
// the window with a transparent web view above the layer. Needs a display:
//   tests/run-under-xvfb --screen 1920x1080x24 build/bench/video/video_display_latency_bench
// Under Xvfb OpenGL is Mesa's llvmpipe, so every GL step runs on the CPU.
// Software OpenGL makes the layer take the direct path, which this does not
// measure (video_direct_path_bench does): run it with PLUMO_DISPLAY_PATH=opengl.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "receiver/platform/gtk/display_path.h"
#include "receiver/platform/gtk/glib_main_queue.h"
#include "receiver/platform/gtk/gtk_video_stage.h"
#include "receiver/platform/gtk/plumo_video_layer.h"
#include "tests/video/new_web_view.h"

namespace plumo {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;

struct Picture {
  std::vector<uint8_t> y, u, v;
  explicit Picture(uint8_t luma)
      : y(kWidth * kHeight, luma), u(kWidth * kHeight / 4, 90), v(kWidth * kHeight / 4, 160) {}
  I420FrameView view() const {
    return I420FrameView{kWidth, kHeight, y.data(), u.data(), v.data(), kWidth, kWidth / 2, kWidth / 2, {}, {}};
  }
};

// The window as the application builds it, with a page drawing a small box.
struct Window {
  GtkWidget *window, *stage;
  Window() {
    window = gtk_window_new();
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    GtkWidget *overlay = gtk_overlay_new();
    stage = gtk_fixed_new();
    set_window_video_stage(GTK_WINDOW(window), stage);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), stage);
    GtkWidget *web_view = plumo::test::new_web_view();
    const GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(web_view), &clear);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(web_view),
                              "<body style='background:transparent'><div style='width:200px;height:80px;"
                              "background:rgba(0,0,0,.5);color:white'>Plumo</div></body>",
                              "about:blank");
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), web_view);
    gtk_window_set_child(GTK_WINDOW(window), overlay);
    gtk_window_present(GTK_WINDOW(window));
    run_for(std::chrono::seconds(2));
  }
  ~Window() { gtk_window_destroy(GTK_WINDOW(window)); }

  static void run_for(Clock::duration duration) {
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) g_main_context_iteration(nullptr, FALSE);
  }
};

// Set by the layer's GL area when it draws, then by the frame clock once the
// window frame holding that drawing is painted.
struct PaintWatch {
  bool rendered = false, painted = false;
};

void BM_FrameToScreen_1080p(benchmark::State &state) {
  Window window;
  if (display_path(gtk_widget_get_display(window.window)) != DisplayPath::OpenGl) {
    state.SkipWithError("the layer draws without OpenGL here; set PLUMO_DISPLAY_PATH=opengl");
    return;
  }
  PlumoVideoLayer layer(std::make_shared<GlibMainQueue>());
  layer.attach_to_stage(window_video_stage(GTK_WINDOW(window.window)));
  Window::run_for(std::chrono::milliseconds(500));
  PaintWatch watch;
  // The layer's own render handler ends the signal, so watch its start. The
  // library runs this function several times: each run removes its hook, which
  // points at this run's watch.
  const guint render_signal = g_signal_lookup("render", GTK_TYPE_GL_AREA);
  const gulong render_hook = g_signal_add_emission_hook(
      render_signal, 0,
      +[](GSignalInvocationHint *, guint, const GValue *, gpointer data) -> gboolean {
        static_cast<PaintWatch *>(data)->rendered = true;
        return TRUE;
      },
      &watch, nullptr);
  const std::unique_ptr<void, std::function<void(void *)>> remove_hook(
      &watch, [render_signal, render_hook](void *) { g_signal_remove_emission_hook(render_signal, render_hook); });
  g_signal_connect(gtk_widget_get_frame_clock(window.window), "after-paint",
                   G_CALLBACK(+[](GdkFrameClock *, PaintWatch *w) { w->painted = w->rendered; }), &watch);
  const Picture pictures[] = {Picture(60), Picture(190)};
  size_t index = 0;
  for (auto _ : state) {
    watch = PaintWatch{};
    const auto start = Clock::now();
    std::thread([&] { layer.display_frame(pictures[index++ % 2].view()); }).join();
    while (!watch.painted) g_main_context_iteration(nullptr, TRUE);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_FrameToScreen_1080p)
    ->MeasureProcessCPUTime()
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(5.0);

}  // namespace
}  // namespace plumo

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!gtk_init_check()) {
    fprintf(stderr, "needs a display (run under tests/run-under-xvfb)\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
