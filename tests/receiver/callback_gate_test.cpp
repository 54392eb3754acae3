// The gate that lets a receiver's destroy return before its connection is
// stopped: once closed, no callback starts, and closing waits for those
// running on other threads, not for one it is called from.
#include "receiver/callback_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace plumo {
namespace {

using namespace std::chrono_literals;

TEST(CallbackGate, ClosingTurnsLaterCallbacksAway) {
  CallbackGate gate;
  int ran = 0;
  EXPECT_TRUE(gate.run([&] { ++ran; }));
  gate.close();
  EXPECT_FALSE(gate.run([&] { ++ran; }));
  EXPECT_EQ(ran, 1);
}

TEST(CallbackGate, ClosingWaitsForACallbackRunningOnAnotherThread) {
  CallbackGate gate;
  std::promise<void> inside, release;
  std::atomic<bool> finished = false;
  std::thread stack_thread([&] {
    gate.run([&] {
      inside.set_value();
      release.get_future().wait();
      finished = true;
    });
  });
  inside.get_future().wait();
  std::atomic<bool> closed = false;
  std::thread host_thread([&] {
    gate.close();
    closed = true;
    EXPECT_TRUE(finished) << "close returned while a callback still ran";
  });
  // The host's close is blocked for as long as the callback runs; it may
  // not come back before the callback is let go.
  std::this_thread::yield();
  EXPECT_FALSE(closed);
  release.set_value();
  host_thread.join();
  stack_thread.join();
  EXPECT_TRUE(closed);
}

TEST(CallbackGate, ClosingFromInsideACallbackDoesNotWaitForItself) {
  CallbackGate gate;
  bool later_ran = false;
  EXPECT_TRUE(gate.run([&] {
    gate.close();
    later_ran = gate.run([] {});
  }));
  EXPECT_FALSE(later_ran);
}

}  // namespace
}  // namespace plumo
