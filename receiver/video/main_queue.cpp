// Main-thread hand-over; see main_queue.h.
#include "receiver/video/main_queue.h"

#include <glib.h>

#include <memory>

namespace plumo {

void run_on_main(std::function<void()> work) {
  // Unlike g_main_context_invoke, work from another thread is never run on
  // the calling thread, even while no thread owns the default context.
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  auto *queued = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()> *>(data))();
        return G_SOURCE_REMOVE;
      },
      queued, [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
}

}  // namespace plumo
