// Runs the blocking ends of receivers' teardowns away from the caller's
// thread. Stopping a pipeline joins its streaming threads, which takes tens
// of milliseconds and more while a decoder or a network thread finishes its
// work; on the main thread that froze the window each time a session ended.
// Here one worker thread of the process runs the jobs in the order given.
//
// The process waits for the jobs still pending before it exits
// (wait_until_idle, and the worker's own end at exit), so no pipeline is
// left half stopped.
#ifndef PLUMO_RECEIVER_TEARDOWN_WORKER_H
#define PLUMO_RECEIVER_TEARDOWN_WORKER_H

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace plumo {

class TeardownWorker {
 public:
  // The process's worker; its thread starts with the first job.
  static TeardownWorker &instance();

  TeardownWorker() = default;
  // Runs what is still pending, then ends the thread.
  ~TeardownWorker();
  TeardownWorker(const TeardownWorker &) = delete;
  TeardownWorker &operator=(const TeardownWorker &) = delete;

  // Any thread: runs `job` on the worker, after the jobs given before it.
  void post(std::function<void()> job);
  // Any thread but the worker's: returns once every job given so far has run.
  void wait_until_idle();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> jobs_;  // guarded by mutex_
  bool running_job_ = false;                // guarded by mutex_
  bool stopping_ = false;                   // guarded by mutex_
  std::thread thread_;                      // started under mutex_ by the first post
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_TEARDOWN_WORKER_H
