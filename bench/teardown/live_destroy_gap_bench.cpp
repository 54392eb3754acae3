// live_destroy_gap_bench: how long the window's main loop stands still while
// a live session is destroyed. Each round connects a receiver to a phone on
// loopback (a GStreamer sender), attaches its layer to a window and waits for
// frames; then, while the phone still sends, the main thread destroys the
// receiver, as the host does when a session ends or a role is replaced. A
// 1 ms timer on the main loop records the longest gap between its ticks from
// just before the destroy to half a second after it.
//
// The reference, in the same run: the same destroy followed by waiting on
// the main thread until the pipeline has stopped, as a destroy that stops
// the pipeline itself would.
//
// usage: live_destroy_gap_bench [--rounds N]   (needs a display: see run)
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "c_interface_host.h"
#include "log_capture.h"
#include "loopback_sender.h"
#include "main_context_pump.h"
#include "receiver/plumo_receiver_c.h"
#include "tests/support/stage_window.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using plumo::testing::pump_until;

// The longest stretch between two ticks of a 1 ms timer on the main loop.
class MainLoopGapMeter {
 public:
  MainLoopGapMeter() {
    last_ = Clock::now();
    source_ = g_timeout_add_full(G_PRIORITY_HIGH, 1, tick, this, nullptr);
  }
  ~MainLoopGapMeter() { g_source_remove(source_); }
  double largest_ms() const {
    const double open = std::chrono::duration<double, std::milli>(Clock::now() - last_).count();
    return std::max(largest_ms_, open);
  }

 private:
  static gboolean tick(gpointer data) {
    auto *meter = static_cast<MainLoopGapMeter *>(data);
    const auto now = Clock::now();
    meter->largest_ms_ =
        std::max(meter->largest_ms_, std::chrono::duration<double, std::milli>(now - meter->last_).count());
    meter->last_ = now;
    return G_SOURCE_CONTINUE;
  }
  guint source_ = 0;
  Clock::time_point last_;
  double largest_ms_ = 0;
};

enum class Destroy { kWaitingForTheStop, kOffTheMainThread };

struct Round {
  bool live = false;  // connected, and the layer showed a frame
  double idle_gap_ms = 0;
  double destroy_gap_ms = 0;
  double main_thread_ms = 0;  // how long the main thread spent destroying
};

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool shows_frames(plumo_receiver *receiver) {
  return pump_until(
      [&] {
        const auto figures = plumo::testing::read_statistics(receiver);
        return figures && figures->value("framesShown", 0L) > 0;
      },
      30s);
}

Round live_destroy(GtkWindow *window, Destroy how) {
  Round round;
  auto context = std::make_unique<plumo::testing::ReceiverCallbackContext>();
  plumo_receiver *receiver = plumo_receiver_create("[]");
  const plumo_receiver_callbacks callbacks = plumo::testing::callbacks_for(context.get());
  plumo_receiver_set_callbacks(receiver, &callbacks);
  plumo_receiver_create_offer(receiver);
  const std::string offer = plumo::testing::wait_for_offer(*context);
  std::unique_ptr<plumo::testing::LoopbackSender> sender;
  if (!offer.empty()) {
    // As a phone casts: 720p30 H.264 with a moving picture, and sound.
    const plumo::testing::SentPicture picture{
        .width = 1280, .height = 720, .fps = 30, .bits_per_second = 2'500'000, .moving = true};
    sender = plumo::testing::answer_with_sender(receiver, offer, plumo::testing::SentVideoCodec::kH264, picture);
    plumo_receiver_attach_to_window(receiver, window);
    round.live = pump_until([&] { return context->connected.load(); }) && shows_frames(receiver);
  }
  {
    // The same stretch with frames flowing and nothing destroyed.
    MainLoopGapMeter idle;
    const auto until = Clock::now() + 500ms;
    pump_until([&] { return Clock::now() > until; });
    round.idle_gap_ms = idle.largest_ms();
  }
  {
    MainLoopGapMeter meter;
    const auto start = Clock::now();
    plumo_receiver_destroy(receiver);
    if (how == Destroy::kWaitingForTheStop) plumo_receiver_wait_for_teardowns();
    round.main_thread_ms = ms_since(start);
    const auto until = Clock::now() + 500ms;
    pump_until([&] { return Clock::now() > until; });
    round.destroy_gap_ms = meter.largest_ms();
  }
  plumo_receiver_wait_for_teardowns();
  context.reset();
  sender.reset();
  return round;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = 7;
  if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[2]));
  plumo_receiver_set_gather_on_loopback(1);
  if (!gtk_init_check()) {
    std::fprintf(stderr, "live_destroy_gap_bench: needs a display (run under Xvfb)\n");
    return 2;
  }
  GtkWindow *window = plumo::test::present_stage_window(640, 360);
  plumo::testing::LogCapture quiet;
  live_destroy(window, Destroy::kOffTheMainThread);  // warm-up: plugins, pools

  std::printf(
      "| destroy | rounds live | largest main-loop gap, median ms | largest gap, max ms | main thread in destroy, "
      "median ms | max ms | largest gap without a destroy, max ms |\n");
  std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
  double reference = 0, measured = 0;
  bool all_live = true;
  for (Destroy how : {Destroy::kWaitingForTheStop, Destroy::kOffTheMainThread}) {
    std::vector<double> gaps, idle, main_thread;
    int live = 0;
    for (int i = 0; i < rounds; ++i) {
      const Round round = live_destroy(window, how);
      live += round.live ? 1 : 0;
      gaps.push_back(round.destroy_gap_ms);
      idle.push_back(round.idle_gap_ms);
      main_thread.push_back(round.main_thread_ms);
    }
    all_live = all_live && live == rounds;
    const double typical = median(gaps);
    (how == Destroy::kWaitingForTheStop ? reference : measured) = typical;
    std::printf(
        "| %s | %d of %d | %.1f | %.1f | %.1f | %.1f | %.1f |\n",
        how == Destroy::kWaitingForTheStop ? "main thread waits for the stop (reference)" : "off the main thread", live,
        rounds, typical, *std::max_element(gaps.begin(), gaps.end()), median(main_thread),
        *std::max_element(main_thread.begin(), main_thread.end()), *std::max_element(idle.begin(), idle.end()));
  }
  std::printf("\nratio off the main thread / reference: %.2f\n", reference > 0 ? measured / reference : 0.0);
  return all_live ? 0 : 1;
}
