#include "receiver/video/paced_frame_queue.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

namespace plumo {
namespace {

// As the direct path's presenting thread: a frame handed over late on a busy
// machine would meet the next one within a refresh again.
constexpr int kHandOverNice = -10;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::chrono::steady_clock::time_point at(int64_t ns) {
  return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns));
}

}  // namespace

PacedFrameQueue::PacedFrameQueue(Sink sink) : sink_(std::move(sink)) {}

PacedFrameQueue::~PacedFrameQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PacedFrameQueue::submit(const I420FrameView &frame) {
  std::lock_guard handover(handover_mutex_);
  if (has_readable_planes(frame)) {
    std::unique_lock lock(mutex_);
    const PresentationPacing::Arrival arrival = pacing_.arrive(now_ns(), frame.timestamp_ns);
    for (size_t i = 0; i < arrival.dropped; ++i) {
      spare_.push_back(std::move(waiting_.front()));
      waiting_.pop_front();
      ++counts_.dropped;
    }
    if (!arrival.show_now) {
      std::unique_ptr<I420FrameCopy> copy = spare_copy();
      copy->assign(frame);
      waiting_.push_back(std::move(copy));
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      lock.unlock();
      wake_.notify_one();
      return;
    }
    ++counts_.at_once;
  }
  sink_(frame);
}

PacedFrameQueue::Counts PacedFrameQueue::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

std::unique_ptr<I420FrameCopy> PacedFrameQueue::spare_copy() {
  if (spare_.empty()) return std::make_unique<I420FrameCopy>();
  std::unique_ptr<I420FrameCopy> copy = std::move(spare_.back());
  spare_.pop_back();
  return copy;
}

// The queue's thread: hands each waiting frame over when it is due.
void PacedFrameQueue::run() {
  // Without the privilege to raise it, the thread keeps the default priority.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kHandOverNice);
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const std::optional<int64_t> due = pacing_.next_due_ns();
    if (!due) {
      wake_.wait(lock);
      continue;
    }
    if (now_ns() < *due) {
      wake_.wait_until(lock, at(*due));
      continue;
    }
    lock.unlock();
    std::unique_lock handover(handover_mutex_);
    lock.lock();
    // Meanwhile a newer frame may have dropped older ones, never all of them.
    if (stopping_ || waiting_.empty()) continue;
    std::unique_ptr<I420FrameCopy> frame = std::move(waiting_.front());
    waiting_.pop_front();
    pacing_.shown_waiting(now_ns());
    ++counts_.paced;
    lock.unlock();
    sink_(frame->view());
    handover.unlock();
    lock.lock();
    spare_.push_back(std::move(frame));
  }
}

}  // namespace plumo
