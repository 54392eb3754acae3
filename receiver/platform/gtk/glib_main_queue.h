// The main queue on the GLib default main context, which GTK runs on the main
// thread, the only thread that may touch widgets. Work queued from other
// threads runs in the order queued (an idle source at default priority, like
// g_main_context_invoke), so the receiver's and its video layer's work keep
// one first-in-first-out order (window transparency before layer attach,
// attach before a pending frame); work posted on the main thread itself, while
// it owns the context, runs at once, which keeps the same order.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_GLIB_MAIN_QUEUE_H
#define PLUMO_RECEIVER_PLATFORM_GTK_GLIB_MAIN_QUEUE_H

#include "receiver/main_queue.h"

namespace plumo {

class GlibMainQueue final : public MainQueue {
 public:
  void post(std::function<void()> work) override;
  std::unique_ptr<RepeatingTimer> start_repeating(std::chrono::milliseconds interval,
                                                  std::function<void()> tick) override;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_GLIB_MAIN_QUEUE_H
