// Creates and destroys 200 receivers through the C interface on the real
// stack, some idle, some with an offer in flight, some connected to a live
// sending peer with their video layer attached to a window and frames
// flowing into it. Each receiver's callback context is freed right after
// destroy, as the host does, so a callback that still ran would be a
// use-after-free under AddressSanitizer. Threads and file descriptors must
// not grow. Runs under Xvfb (the window needs a display).
#include <dirent.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "log_capture.h"
#include "loopback_sender.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;

int entries_in(const char *directory) {
  DIR *dir = opendir(directory);
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) ++count;
  closedir(dir);
  return count;
}

int thread_count() { return entries_in("/proc/self/task"); }

// What the open descriptors are, for the failure message.
std::string descriptor_targets() {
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
int descriptor_count() { return entries_in("/proc/self/fd"); }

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
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(context.mutex);
      if (!context.offer.empty()) return context.offer;
    }
    std::this_thread::sleep_for(5ms);
  }
  return {};
}

// Runs the main context (where the video layer draws) until `condition` holds
// or a minute has passed.
template <typename Condition>
bool pump_until(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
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
    gtk_widget_set_name(stage, "plumo-video-stage");
    gtk_overlay_set_child(GTK_OVERLAY(overlay), stage);
    gtk_window_set_child(created, overlay);
    gtk_window_present(created);
    return created;
  }();
  return window;
}

enum class Stage { kIdle, kOfferInFlight, kOffered, kConnecting };

// One receiver's life up to `stage`, then destroy and free the context.
void run_receiver(Stage stage, const LogCapture &log) {
  auto context = std::make_unique<CallbackContext>();
  plumo_receiver *receiver = plumo_receiver_create(R"([{"urls": "stun:127.0.0.1:3478"}, {"urls": "turn:127.0.0.1:3478",
                                "username": "u", "credential": "c"}])");
  const plumo_receiver_callbacks callbacks = callbacks_for(context.get());
  plumo_receiver_set_callbacks(receiver, &callbacks);
  std::unique_ptr<LoopbackSender> sender;
  if (stage != Stage::kIdle) plumo_receiver_create_offer(receiver);
  if (stage == Stage::kOffered || stage == Stage::kConnecting) {
    const std::string offer = wait_for_offer(*context);
    EXPECT_FALSE(offer.empty());
    if (stage == Stage::kConnecting && !offer.empty()) {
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
      EXPECT_TRUE(pump_until([&] { return context->connected.load(); })) << "the sender never connected";
      // A few frames' time, drawn as they come.
      const auto frames_until = std::chrono::steady_clock::now() + 300ms;
      pump_until([&] { return std::chrono::steady_clock::now() > frames_until; });
    }
  }
  // The sender calls into the receiver, so it stops first; then the
  // receiver; then the context goes, as the host frees it.
  const int detached_before = log.count("[PlumoVideoLayer] Detached");
  sender.reset();
  plumo_receiver_destroy(receiver);
  if (stage == Stage::kConnecting) {
    EXPECT_TRUE(pump_until([&] { return log.count("[PlumoVideoLayer] Detached") > detached_before; }));
  }
  context.reset();
}

Stage stage_of(int index) {
  if (index % 20 == 0) return Stage::kConnecting;
  switch (index % 3) {
    case 0:
      return Stage::kIdle;
    case 1:
      return Stage::kOfferInFlight;
    default:
      return Stage::kOffered;
  }
}

TEST(ReceiverChurn, TwoHundredReceiversLeaveNoThreadsDescriptorsOrCallbacksBehind) {
  setenv("PLUMO_DEV_ICE_LOOPBACK", "1", 1);
  ASSERT_TRUE(gtk_init_check()) << "needs a display (run under Xvfb)";
  stage_window();
  LogCapture quiet;  // keeps 200 receivers' lines off the test output
  // Warm-up: GStreamer's registry, plugin loading and its shared thread pools.
  for (int i = 0; i < 4; ++i) run_receiver(stage_of(i), quiet);
  std::this_thread::sleep_for(500ms);
  const int threads_before = thread_count();
  const int descriptors_before = descriptor_count();

  for (int i = 0; i < 200; ++i) run_receiver(stage_of(i), quiet);

  std::this_thread::sleep_for(500ms);
  // GLib's thread pools keep a few idle workers around, and under the
  // sanitizers' slowness an ICE agent torn down in the middle of checks now
  // and then keeps its sockets (about two dozen) and thread; anything left by
  // every receiver would show as hundreds of threads and thousands of
  // descriptors.
  EXPECT_LE(thread_count(), threads_before + 16);
  EXPECT_LE(descriptor_count(), descriptors_before + 200) << descriptor_targets();
  EXPECT_EQ(static_cast<int>(quiet.starting_with("[PlumoReceiver] Destroyed").size()), 204);
  EXPECT_FALSE(quiet.starting_with("[PlumoVideoLayer] displayFrame").empty()) << "no frame reached a layer";
}

}  // namespace
}  // namespace plumo::testing
