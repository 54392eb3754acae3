// The main queue on GLib's default context; see glib_main_queue.h.
#include "receiver/platform/gtk/glib_main_queue.h"

#include <glib.h>

namespace plumo {
namespace {

// A source's callback: runs the work it carries; after each call the source
// stays (G_SOURCE_CONTINUE) or goes (G_SOURCE_REMOVE).
template <gboolean kAfterEachCall>
gboolean run_work(gpointer data) {
  (*static_cast<std::function<void()> *>(data))();
  return kAfterEachCall;
}

void delete_work(gpointer data) { delete static_cast<std::function<void()> *>(data); }

// Runs `work` from `source` on the default context, each time it fires.
void attach_repeating_to_default_context(GSource *source, std::function<void()> work) {
  g_source_set_callback(source, run_work<G_SOURCE_CONTINUE>, new std::function<void()>(std::move(work)), delete_work);
  g_source_attach(source, g_main_context_default());
}

class GlibRepeatingTimer final : public RepeatingTimer {
 public:
  GlibRepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick)
      : source_(g_timeout_source_new(static_cast<guint>(interval.count()))) {
    attach_repeating_to_default_context(source_, std::move(tick));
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

void GlibMainQueue::post(std::function<void()> work) {
  // Unlike g_main_context_invoke, work from another thread is never run on
  // the calling thread, even while no thread owns the default context.
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  // An idle source at default priority (sources of one priority run in the
  // order attached), made by g_idle_add_full: the thread-sanitizer tree's
  // tests see GLib's hand-over to the main thread through that call.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_work<G_SOURCE_REMOVE>, new std::function<void()>(std::move(work)),
                  delete_work);
}

std::unique_ptr<RepeatingTimer> GlibMainQueue::start_repeating(std::chrono::milliseconds interval,
                                                               std::function<void()> tick) {
  return std::make_unique<GlibRepeatingTimer>(interval, std::move(tick));
}

}  // namespace plumo
