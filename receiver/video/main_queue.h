// Runs work on the main thread, the only thread that may touch widgets. Work
// queued from other threads runs in the order queued (an idle source at
// default priority on the default GLib context, like g_main_context_invoke);
// work requested on the main thread itself, while it owns that context, runs
// at once, which keeps the same order.
#ifndef PLUMO_RECEIVER_VIDEO_MAIN_QUEUE_H
#define PLUMO_RECEIVER_VIDEO_MAIN_QUEUE_H

#include <functional>

namespace plumo {

void run_on_main(std::function<void()> work);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_MAIN_QUEUE_H
