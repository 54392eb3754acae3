#include "receiver_churn.h"

#include <dirent.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "loopback_sender.h"
#include "receiver/platform/gtk/gtk_video_stage.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

int entries_in(const char *directory) {
  DIR *dir = opendir(directory);
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

long resident_kb() {
  FILE *status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  }
  std::fclose(status);
  return kb;
}

// What the host keeps per receiver; freed right after destroy.
struct CallbackContext {
  std::mutex mutex;
  std::string offer;
  std::atomic<int> candidates = 0;
  std::atomic<int> states = 0;
  std::atomic<bool> connected = false;
};

plumo_receiver_callbacks callbacks_for(CallbackContext *context) {
  plumo_receiver_callbacks callbacks{};
  callbacks.on_local_description = [](const char *sdp, const char *, void *data) {
    auto *context = static_cast<CallbackContext *>(data);
    std::lock_guard lock(context->mutex);
    context->offer = sdp;
  };
  callbacks.on_ice_candidate = [](const char *, const char *, int32_t, void *data) {
    ++static_cast<CallbackContext *>(data)->candidates;
  };
  callbacks.on_connection_state = [](const char *state, void *data) {
    auto *context = static_cast<CallbackContext *>(data);
    ++context->states;
    if (std::string(state) == "connected" || std::string(state) == "completed") context->connected = true;
  };
  callbacks.on_track = [](const char *, void *) {};
  callbacks.user_data = context;
  return callbacks;
}

std::string wait_for_offer(CallbackContext &context) {
  const auto deadline = Clock::now() + 60s;
  while (Clock::now() < deadline) {
    {
      std::lock_guard lock(context.mutex);
      if (!context.offer.empty()) return context.offer;
    }
    std::this_thread::sleep_for(5ms);
  }
  return {};
}

// Runs the main context (where the video layer draws) until `condition` holds
// or `limit` has passed.
template <typename Condition>
bool pump_until(Condition condition, Clock::duration limit = 60s) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// The window whose video stage the connected receivers draw into.
GtkWindow *stage_window() {
  static GtkWindow *window = [] {
    auto *created = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(created, 640, 360);
    GtkWidget *overlay = gtk_overlay_new();
    GtkWidget *stage = gtk_fixed_new();
    plumo::set_window_video_stage(created, stage);
    gtk_overlay_set_child(GTK_OVERLAY(overlay), stage);
    gtk_window_set_child(created, overlay);
    gtk_window_present(created);
    return created;
  }();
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
// when they did not come within `limit`. The reply's holder is owned by the
// callback, so a reply after the limit lands in memory that still exists.
long frames_shown(plumo_receiver *receiver, Clock::duration limit = 10s) {
  struct Reply {
    std::mutex mutex;
    std::optional<std::string> json;
  };
  auto reply = std::make_shared<Reply>();
  plumo_receiver_read_statistics(
      receiver,
      [](const char *json, void *data) {
        auto *held = static_cast<std::shared_ptr<Reply> *>(data);
        {
          std::lock_guard lock((*held)->mutex);
          (*held)->json = json;
        }
        delete held;
      },
      new std::shared_ptr<Reply>(reply));
  std::string json;
  const bool answered = pump_until(
      [&] {
        std::lock_guard lock(reply->mutex);
        if (reply->json) json = *reply->json;
        return reply->json.has_value();
      },
      limit);
  if (!answered) return -1;
  const nlohmann::json figures = nlohmann::json::parse(json, nullptr, false);
  return figures.is_object() ? figures.value("framesShown", 0L) : 0;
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
  auto context = std::make_unique<CallbackContext>();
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
      sender = std::make_unique<LoopbackSender>(
          SentVideoCodec::kVp8,
          [receiver](const std::string &answer) {
            plumo_receiver_set_remote_description(receiver, answer.c_str(), "answer");
          },
          [receiver](int mline, const std::string &candidate) {
            plumo_receiver_add_ice_candidate(receiver, candidate.c_str(), "", mline);
          });
      sender->answer_offer(offer);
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

ProcessCounts process_counts() { return {entries_in("/proc/self/task"), entries_in("/proc/self/fd"), resident_kb()}; }

std::string open_descriptor_targets() {
  std::string targets;
  DIR *dir = opendir("/proc/self/fd");
  while (dirent *entry = readdir(dir)) {
    char target[256] = {};
    const std::string path = std::string("/proc/self/fd/") + entry->d_name;
    if (readlink(path.c_str(), target, sizeof target - 1) > 0) targets += std::string(target) + " ";
  }
  closedir(dir);
  return targets;
}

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
  // GLib's pools keep idle workers a while; the start is taken once they are back.
  pump_until([] { return false; }, 500ms);

  ChurnResult result;
  result.before = process_counts();
  const auto started = Clock::now();
  for (int i = 0; i < plan.receivers; ++i) {
    run_receiver(stage_of(i, plan.connected_every), log, result);
    if (progress) progress(i);
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  pump_until([&] { return within(process_counts(), result.before, settled); }, 10s);
  result.after = process_counts();
  return result;
}

}  // namespace plumo::testing
