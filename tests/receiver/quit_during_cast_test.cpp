// Quitting the application while a phone casts. The host's bridge relays the
// real receiver's callbacks, which run on GStreamer's threads, to a page
// script runner; at exit the runner goes away with the window. The host's
// exit path (BridgeServices::shut_down, then freeing what the runner uses)
// must leave no callback that can still reach it: under AddressSanitizer any
// later delivery is a use after free. Quitting is tried while the offer's
// candidates are still being gathered and while the picture flows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "host/app/bridge_commands.h"
#include "host/platform/linux/screensaver_inhibitor.h"
#include "log_capture.h"
#include "loopback_sender.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo::testing {
namespace {

using namespace std::chrono_literals;

// Stands in for the window that page scripts go to; freed at "exit".
struct PageScripts {
  std::mutex mutex;
  std::string offer;       // from the first local-description delivery
  bool connected = false;  // a "connected" or "completed" connection state was delivered
  int delivered = 0;

  void run(const std::string &script) {
    std::lock_guard lock(mutex);
    ++delivered;
    const auto record_start = script.find('{');
    const auto record = nlohmann::json::parse(script.substr(record_start, script.size() - record_start - 1));
    const auto &payload = record.at("payload");
    if (payload.contains("sdp") && offer.empty()) offer = payload.at("sdp").get<std::string>();
    const std::string state = payload.value("state", "");
    if (state == "connected" || state == "completed") connected = true;
  }
};

template <typename Condition>
bool wait_until(Condition condition) {
  // Generous: the sanitizer trees run several times slower on a busy machine.
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

enum class QuitMoment { kWhileGatheringCandidates, kWhileThePictureFlows };

void quit_during_cast(QuitMoment moment) {
  auto page = std::make_unique<PageScripts>();
  CommandDispatcher dispatcher;
  const BridgeServices bridge = add_bridge_commands(
      dispatcher, [page = page.get()](std::string script) { page->run(script); },
      std::make_unique<ScreenSaverInhibitor>());
  auto invoke = [&dispatcher](const std::string &name, nlohmann::json args) {
    const CommandResult result = dispatcher.dispatch({name, std::move(args), nullptr});
    EXPECT_TRUE(result.ok) << name << ": " << result.error;
  };
  for (const char *kind : {"local-description", "ice-candidate", "connection-state", "track"}) {
    invoke("plugin:event|listen",
           {{"event", std::string("native-webrtc:primary:") + kind}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
  }
  invoke("create_peer_connection", {{"role", "primary"}, {"iceServersJson", "[]"}});
  invoke("create_offer", {{"role", "primary"}});

  std::unique_ptr<LoopbackSender> phone;
  if (moment == QuitMoment::kWhileThePictureFlows) {
    ASSERT_TRUE(wait_until([&] {
      std::lock_guard lock(page->mutex);
      return !page->offer.empty();
    }));
    // The phone's answer and candidates come back through the commands, as the page sends them.
    phone = std::make_unique<LoopbackSender>(
        SentVideoCodec::kVp8,
        [&invoke](const std::string &answer) {
          invoke("set_remote_description", {{"role", "primary"}, {"sdp", answer}, {"sdpType", "answer"}});
        },
        [&dispatcher](int mline, const std::string &candidate) {
          // After the quit there is no receiver any more; that answer is expected.
          dispatcher.dispatch(
              {"add_ice_candidate",
               {{"role", "primary"}, {"candidate", candidate}, {"sdpMid", ""}, {"sdpMlineIndex", mline}},
               nullptr});
        });
    std::string offer;
    {
      std::lock_guard lock(page->mutex);
      offer = page->offer;
    }
    phone->answer_offer(offer);
    EXPECT_TRUE(wait_until([&] {
      std::lock_guard lock(page->mutex);
      return page->connected;
    })) << "the phone never connected";
  }

  // The event loop has ended: the host shuts the bridge down, then its window goes.
  bridge.shut_down();
  page.reset();
  // Whatever the receiver's threads would still do has time to happen.
  std::this_thread::sleep_for(1s);
  phone.reset();
}

TEST(QuitDuringCast, NoCallbackReachesTheWindowAfterTheHostShutsDown) {
  plumo_receiver_set_gather_on_loopback(1);
  LogCapture quiet;
  for (QuitMoment moment : {QuitMoment::kWhileGatheringCandidates, QuitMoment::kWhileThePictureFlows}) {
    SCOPED_TRACE(moment == QuitMoment::kWhileGatheringCandidates ? "while gathering" : "while the picture flows");
    quit_during_cast(moment);
    EXPECT_EQ(quiet.starting_with("[PlumoReceiver] Destroyed").size(),
              moment == QuitMoment::kWhileGatheringCandidates ? 1u : 2u);
  }
}

}  // namespace
}  // namespace plumo::testing
