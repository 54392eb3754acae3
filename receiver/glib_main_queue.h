// The main queue on the GLib default main context, which GTK runs on the main
// thread. Work goes through the video layer's run_on_main, so that the
// receiver's and the layer's queued work keep one first-in-first-out order
// (window transparency before layer attach, attach before a pending frame).
#ifndef PLUMO_RECEIVER_GLIB_MAIN_QUEUE_H
#define PLUMO_RECEIVER_GLIB_MAIN_QUEUE_H

#include "main_queue.h"

namespace plumo {

class GlibMainQueue final : public MainQueue {
 public:
  void post(std::function<void()> work) override;
  std::unique_ptr<RepeatingTimer> start_repeating(std::chrono::milliseconds interval,
                                                  std::function<void()> tick) override;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_GLIB_MAIN_QUEUE_H
