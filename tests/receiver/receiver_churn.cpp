#include "receiver_churn.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "c_interface_host.h"
#include "loopback_sender.h"
#include "main_context_pump.h"
#include "receiver/plumo_receiver_c.h"
#include "tests/support/stage_window.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The window whose video stage the connected receivers draw into.
GtkWindow *stage_window() {
  static GtkWindow *window = test::present_stage_window(640, 360);
  return window;
}

enum class Stage { kIdle, kOfferInFlight, kOffered, kConnected };

Stage stage_of(int index, int connected_every) {
  if (index % connected_every == 0) return Stage::kConnected;
  switch (index % 3) {
    case 0:
      return Stage::kIdle;
    case 1:
      return Stage::kOfferInFlight;
    default:
      return Stage::kOffered;
  }
}

// How many frames the receiver's layer has shown, from its statistics; -1
// when they did not come.
long frames_shown(plumo_receiver *receiver) {
  const auto figures = read_statistics(receiver);
  return figures ? figures->value("framesShown", 0L) : -1;
}

// Whether the receiver's layer shows a frame within a deadline, drawing as
// frames come.
bool layer_shows_frames(plumo_receiver *receiver) {
  const auto deadline = Clock::now() + 30s;
  while (Clock::now() < deadline) {
    if (frames_shown(receiver) > 0) return true;
    const auto next_look = Clock::now() + 50ms;
    pump_until([&] { return Clock::now() > next_look; });
  }
  return false;
}

// One receiver's life up to `stage`, then destroy and free the context;
// what it went through is counted in `result`. The log holds this receiver's
// lines only: it is cleared after each, so that looking through it stays cheap.
void run_receiver(Stage stage, LogCapture &log, ChurnResult &result) {
  auto context = std::make_unique<ReceiverCallbackContext>();
  plumo_receiver *receiver = plumo_receiver_create(R"([{"urls": "stun:127.0.0.1:3478"}, {"urls": "turn:127.0.0.1:3478",
                                "username": "u", "credential": "c"}])");
  const plumo_receiver_callbacks callbacks = callbacks_for(context.get());
  plumo_receiver_set_callbacks(receiver, &callbacks);
  std::unique_ptr<LoopbackSender> sender;
  if (stage != Stage::kIdle) plumo_receiver_create_offer(receiver);
  if (stage == Stage::kOffered || stage == Stage::kConnected) {
    const std::string offer = wait_for_offer(*context);
    if (offer.empty()) ++result.never_offered;
    if (stage == Stage::kConnected && !offer.empty()) {
      sender = answer_with_sender(receiver, offer, SentVideoCodec::kVp8);
      plumo_receiver_attach_to_window(receiver, stage_window());
      if (pump_until([&] { return context->connected.load(); })) {
        ++result.connected;
      } else {
        ++result.never_connected;
      }
      if (layer_shows_frames(receiver)) ++result.layers_with_frames;
    }
  }
  // The sender calls into the receiver, so it stops first; then the
  // receiver; then the context goes, as the host frees it.
  const int detached_before = log.count("[PlumoVideoLayer] Detached");
  sender.reset();
  plumo_receiver_destroy(receiver);
  if (stage == Stage::kConnected &&
      !pump_until([&] { return log.count("[PlumoVideoLayer] Detached") > detached_before; })) {
    ++result.layers_not_detached;
  }
  context.reset();
  result.destroyed += static_cast<int>(log.starting_with("[PlumoReceiver] Destroyed").size());
  log.clear();
}

bool within(const ProcessCounts &now, const ProcessCounts &start, const ProcessCounts &slack) {
  return now.threads <= start.threads + slack.threads && now.descriptors <= start.descriptors + slack.descriptors;
}

}  // namespace

bool prepare_churn() {
  plumo_receiver_set_gather_on_loopback(1);
  if (!gtk_init_check()) return false;
  stage_window();
  return true;
}

ChurnResult run_churn(const ChurnPlan &plan, const ProcessCounts &settled, LogCapture &log,
                      const std::function<void(int index)> &progress) {
  ChurnResult warm_up;
  for (int i = 0; i < 4; ++i) run_receiver(stage_of(i, 4), log, warm_up);
  // Pipelines stop on the teardown thread after destroy returns; the counts
  // are taken only once every stop has finished, here and at the end. GLib's
  // pools keep idle workers a while; the start is taken once they are back.
  plumo_receiver_wait_for_teardowns();
  pump_until([] { return false; }, 500ms);

  ChurnResult result;
  result.before = process_counts();
  const auto started = Clock::now();
  for (int i = 0; i < plan.receivers; ++i) {
    run_receiver(stage_of(i, plan.connected_every), log, result);
    if (progress) progress(i);
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  plumo_receiver_wait_for_teardowns();
  pump_until([&] { return within(process_counts(), result.before, settled); }, 10s);
  result.after = process_counts();
  return result;
}

}  // namespace plumo::testing
