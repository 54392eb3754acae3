// The process's teardown thread; see teardown_worker.h.
#include "receiver/teardown_worker.h"

namespace plumo {

TeardownWorker &TeardownWorker::instance() {
  static TeardownWorker worker;
  return worker;
}

TeardownWorker::~TeardownWorker() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    thread = std::move(thread_);
  }
  changed_.notify_all();
  if (thread.joinable()) thread.join();
}

void TeardownWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }
  changed_.notify_all();
}

void TeardownWorker::wait_until_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !running_job_; });
}

void TeardownWorker::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Pending jobs run even when stopping: each finishes a pipeline's stop.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    running_job_ = true;
    lock.unlock();
    job();
    // What the job holds is released here, off the lock.
    job = nullptr;
    lock.lock();
    running_job_ = false;
    changed_.notify_all();
  }
}

}  // namespace plumo
