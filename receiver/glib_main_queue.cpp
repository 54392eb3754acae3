/*
 * Posts work to the main thread and runs repeating timers as sources on GLib's default main
 * context. Each timer handle holds one GSource, and the source owns a heap copy of the tick, so
 * the callable lives until GLib has finished with it, even past the handle.
 */
#include "glib_main_queue.h"

#include <glib.h>

#include "receiver/video/main_queue.h"

namespace plumo {
namespace {

class GlibRepeatingTimer final : public RepeatingTimer {
 public:
  GlibRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick)
      : source_(g_timeout_source_new(static_cast<guint>(interval.count()))) {
    g_source_set_callback(
        source_,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()> *>(data))();
          // Returning G_SOURCE_REMOVE would end the timer after its first tick.
          return G_SOURCE_CONTINUE;
        },
        new std::function<void()>(std::move(tick)),
        [](gpointer data) { delete static_cast<std::function<void()> *>(data); });
    // The context takes its own reference here; the one from creation stays with the handle until
    // the destructor drops it.
    g_source_attach(source_, g_main_context_default());
  }
  // g_source_destroy is safe from any thread; a tick already running keeps
  // its callback until it returns.
  ~GlibRepeatingTimer() override {
    g_source_destroy(source_);
    g_source_unref(source_);
  }

 private:
  GSource *source_;
};

}  // namespace

void GlibMainQueue::post(std::function<void()> work) { run_on_main(std::move(work)); }

std::unique_ptr<RepeatingTimer> GlibMainQueue::start_repeating(std::chrono::milliseconds interval,
                                                               std::function<void()> tick) {
  return std::make_unique<GlibRepeatingTimer>(interval, std::move(tick));
}

}  // namespace plumo
