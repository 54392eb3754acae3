// Event subscriptions over the bridge: listen answers an event id, every
// subscriber of a name gets each emission as a deliver() script, unlisten
// stops it, and a failing script runner never reaches the emitter's caller.
#include "host/events/event_hub.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "host/events/event_commands.h"

namespace plumo {
namespace {

using nlohmann::json;

// Drives an EventHub through the bridge commands and compares the scripts it hands to its runner.
// The fixture's runner stores each script in a vector instead of running it in a page; listen()
// registers a page callback id and returns the event id that unlisten needs. A script carries the
// callback id, not the event id. The last two tests build their own hub, to check detaching while
// threads emit and a runner that throws.
struct EventHubTest : ::testing::Test {
  EventHubTest() { add_event_commands(dispatcher, hub); }

  CommandResult invoke(const std::string& name, json args) { return dispatcher.dispatch({name, std::move(args)}); }
  uint32_t listen(const std::string& event, uint32_t callback_id) {
    CommandResult result =
        invoke("plugin:event|listen", {{"event", event}, {"target", {{"kind", "Any"}}}, {"handler", callback_id}});
    EXPECT_TRUE(result.ok) << result.error;
    return result.value.get<uint32_t>();
  }

  std::vector<std::string> scripts;
  std::shared_ptr<EventHub> hub = std::make_shared<EventHub>([this](std::string script) { scripts.push_back(script); });
  CommandDispatcher dispatcher;
};

TEST_F(EventHubTest, EveryEmissionReachesEachSubscriberOfItsName) {
  uint32_t first = listen("native-webrtc:primary:track", 7);
  uint32_t second = listen("native-webrtc:primary:track", 9);
  listen("native-webrtc:secondary:track", 11);
  EXPECT_NE(first, second);
  // Emits from another thread, as emitters need not be on the thread that listens. The join comes
  // before scripts is read, so the vector needs no lock.
  std::thread([&] { hub->emit("native-webrtc:primary:track", nlohmann::ordered_json{{"kind", "video"}}); }).join();
  EXPECT_EQ(scripts,
            (std::vector<std::string>{
                R"(window.__PLUMO_DELIVER__(7, {"event":"native-webrtc:primary:track","payload":{"kind":"video"}}))",
                R"(window.__PLUMO_DELIVER__(9, {"event":"native-webrtc:primary:track","payload":{"kind":"video"}}))",
            }));
}

TEST_F(EventHubTest, UnlistenStopsDeliveryToThatSubscriptionOnly) {
  uint32_t kept = listen("a", 1);
  uint32_t ended = listen("a", 2);
  // Event name and id must both match: the id belongs to a subscription to "a", so ending it under
  // "b" leaves it in place, yet the command still succeeds.
  EXPECT_TRUE(invoke("plugin:event|unlisten", {{"event", "b"}, {"eventId", kept}}).ok) << "wrong name: ignored";
  EXPECT_TRUE(invoke("plugin:event|unlisten", {{"event", "a"}, {"eventId", ended}}).ok);
  EXPECT_TRUE(invoke("plugin:event|unlisten", {{"event", "a"}, {"eventId", ended}}).ok) << "twice: ignored";
  hub->emit("a", nlohmann::ordered_json{{"n", 1}});
  EXPECT_EQ(scripts, (std::vector<std::string>{R"(window.__PLUMO_DELIVER__(1, {"event":"a","payload":{"n":1}}))"}));
}

TEST_F(EventHubTest, PayloadTextsBecomeAsciiScriptLiterals) {
  listen("a", 1);
  hub->emit("a", nlohmann::ordered_json{{"sdp", "</script>\"\\\n\xE2\x80\xA8\xC3\xA9"}, {"sdp_type", "offer"}});
  EXPECT_EQ(
      scripts.at(0),
      R"(window.__PLUMO_DELIVER__(1, {"event":"a","payload":{"sdp":"</script>\"\\\n\u2028\u00e9","sdp_type":"offer"}}))");
}

TEST_F(EventHubTest, ANewDocumentEndsEveryEarlierSubscription) {
  listen("a", 1);
  listen("b", 2);
  hub->forget_subscriptions();
  hub->emit("a", nlohmann::ordered_json{{"n", 1}});
  hub->emit("b", nlohmann::ordered_json{{"n", 1}});
  EXPECT_TRUE(scripts.empty());
  listen("a", 3);
  hub->emit("a", nlohmann::ordered_json{{"n", 2}});
  EXPECT_EQ(scripts, (std::vector<std::string>{R"(window.__PLUMO_DELIVER__(3, {"event":"a","payload":{"n":2}}))"}));
}

TEST(EventHub, AfterDetachNoEmissionReachesTheRunnerEvenFromRunningThreads) {
  // The runner is freed right after detach, as the host's window is at exit;
  // AddressSanitizer sees any later call.
  auto delivered = std::make_unique<std::atomic<int>>(0);
  // The runner holds a bare pointer to the counter, so it must not run once the counter is freed.
  EventHub hub([counter = delivered.get()](std::string) { ++*counter; });
  hub.listen("a", 1);
  std::atomic<bool> stop = false;
  std::vector<std::thread> emitters;
  for (int i = 0; i < 4; ++i) {
    emitters.emplace_back([&] {
      while (!stop) hub.emit("a", nlohmann::ordered_json{{"n", 1}});
    });
  }
  while (*delivered < 100) std::this_thread::yield();
  // detach must wait for a runner call already in progress as well as stop later ones, since the
  // counter is freed on the next line.
  hub.detach();
  delivered.reset();
  for (int i = 0; i < 1000; ++i) hub.emit("a", nlohmann::ordered_json{{"n", 1}});
  // Set only after the 1000 emissions above, so the four threads go on emitting into the detached
  // hub while the counter is gone.
  stop = true;
  for (auto& emitter : emitters) emitter.join();
}

TEST(EventHub, AFailingScriptRunnerIsIgnored) {
  EventHub hub([](std::string) { throw std::runtime_error("web view gone"); });
  hub.listen("a", 1);
  EXPECT_NO_THROW(hub.emit("a", nlohmann::ordered_json{{"n", 1}}));
}

}  // namespace
}  // namespace plumo
