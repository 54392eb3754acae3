// The teardown thread: jobs run off the caller's thread in the order given,
// waiting returns only once all given so far have run, and the worker's own
// end runs what is still pending (the process exits with nothing half done).
#include "receiver/teardown_worker.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace plumo {
namespace {

TEST(TeardownWorker, RunsJobsInOrderOffTheCallersThread) {
  TeardownWorker worker;
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  for (int i = 0; i < 5; ++i) {
    worker.post([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
  }
  worker.wait_until_idle();
  std::lock_guard lock(mutex);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (const auto &id : threads) EXPECT_NE(id, std::this_thread::get_id());
}

TEST(TeardownWorker, WaitingReturnsOnlyOnceARunningJobHasFinished) {
  TeardownWorker worker;
  std::promise<void> started, release;
  bool finished = false;
  worker.post([&] {
    started.set_value();
    release.get_future().wait();
    finished = true;
  });
  started.get_future().wait();
  std::thread releaser([&] { release.set_value(); });
  worker.wait_until_idle();
  EXPECT_TRUE(finished);
  releaser.join();
}

TEST(TeardownWorker, ItsEndRunsThePendingJobs) {
  int ran = 0;
  {
    TeardownWorker worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    worker.post([released] { released.wait(); });
    for (int i = 0; i < 3; ++i) worker.post([&] { ++ran; });
    release.set_value();
  }
  EXPECT_EQ(ran, 3);
}

}  // namespace
}  // namespace plumo
