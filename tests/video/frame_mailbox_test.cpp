// The one-slot hand-over: the newest frame wins and nothing queues.
#include "receiver/video/frame_mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace plumo {
namespace {

TEST(FrameMailbox, TakeGivesTheNewestFrameOnceAndDropsTheOlderOnes) {
  FrameMailbox<int> mailbox;
  EXPECT_TRUE(mailbox.empty());
  EXPECT_EQ(mailbox.take(), nullptr);

  EXPECT_TRUE(mailbox.put(std::make_unique<int>(1)));
  EXPECT_FALSE(mailbox.empty());
  EXPECT_FALSE(mailbox.put(std::make_unique<int>(2)));
  EXPECT_FALSE(mailbox.put(std::make_unique<int>(3)));

  std::unique_ptr<int> taken = mailbox.take();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 3);
  EXPECT_EQ(mailbox.take(), nullptr) << "frames replaced in the slot must not come out later";
  EXPECT_TRUE(mailbox.empty());
  EXPECT_TRUE(mailbox.put(std::make_unique<int>(4)));
}

// A producer racing a consumer: every frame taken is newer than the one
// before, and none is seen twice or lost to a torn exchange.
TEST(FrameMailbox, ConsumerSeesIncreasingFramesWhileAProducerRaces) {
  FrameMailbox<int> mailbox;
  constexpr int kFrames = 200000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 1; i <= kFrames; ++i) mailbox.put(std::make_unique<int>(i));
    done = true;
  });
  int last = 0, taken_count = 0;
  bool increasing = true;
  while (!done || !mailbox.empty()) {
    if (std::unique_ptr<int> frame = mailbox.take()) {
      increasing = increasing && *frame > last;
      last = *frame;
      ++taken_count;
    }
  }
  producer.join();
  EXPECT_TRUE(increasing);
  EXPECT_EQ(last, kFrames) << "the newest frame must always reach the consumer";
  EXPECT_GE(taken_count, 1);
}

}  // namespace
}  // namespace plumo
