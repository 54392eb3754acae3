// ThreadSanitizer cannot see GLib's locks and reference counts: GMutex,
// GRecMutex and GCond are built on raw futexes, and GObject and
// GstMiniObject count references with atomics, all inside uninstrumented
// libraries. Every hand-over that GStreamer makes with them (a GstPromise
// answered on webrtcbin's thread and freed by whichever thread lets go last,
// a pad or object lock) then looks unsynchronised, and the report lands in
// our own code that handed the data over; so does work handed to the main
// thread with g_idle_add_full, which GLib queues under its main context's
// internal lock. Rather than suppress those
// reports, this file tells the sanitizer about them: it interposes the
// functions that GStreamer's libraries and our code call, forwards each to
// GLib, and marks the lock's address as released before an unlock or wait
// and acquired after a lock or wait, each unref as the acquire-release step
// that the atomic decrement is, and each idle callback as acquiring what its
// queuing released. Compiled only into the thread-sanitizer
// tree's tests.
#include <dlfcn.h>
#include <glib-object.h>
#include <gst/gst.h>

extern "C" {
void __tsan_acquire(void *address);
void __tsan_release(void *address);
}

namespace {

template <typename Function>
Function next_definition(const char *name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// An idle callback with its data, wrapped so that running it acquires what
// queuing it released.
struct QueuedIdle {
  GSourceFunc function;
  gpointer data;
  GDestroyNotify notify;
};

gboolean run_queued_idle(gpointer queued) {
  __tsan_acquire(queued);
  const auto *idle = static_cast<QueuedIdle *>(queued);
  return idle->function(idle->data);
}

void free_queued_idle(gpointer queued) {
  __tsan_acquire(queued);
  const auto *idle = static_cast<QueuedIdle *>(queued);
  if (idle->notify != nullptr) idle->notify(idle->data);
  delete idle;
}

}  // namespace

extern "C" {

void g_mutex_lock(GMutex *mutex) {
  static const auto lock = next_definition<void (*)(GMutex *)>("g_mutex_lock");
  lock(mutex);
  __tsan_acquire(mutex);
}

gboolean g_mutex_trylock(GMutex *mutex) {
  static const auto trylock = next_definition<gboolean (*)(GMutex *)>("g_mutex_trylock");
  const gboolean locked = trylock(mutex);
  if (locked) __tsan_acquire(mutex);
  return locked;
}

void g_mutex_unlock(GMutex *mutex) {
  static const auto unlock = next_definition<void (*)(GMutex *)>("g_mutex_unlock");
  __tsan_release(mutex);
  unlock(mutex);
}

void g_rec_mutex_lock(GRecMutex *mutex) {
  static const auto lock = next_definition<void (*)(GRecMutex *)>("g_rec_mutex_lock");
  lock(mutex);
  __tsan_acquire(mutex);
}

gboolean g_rec_mutex_trylock(GRecMutex *mutex) {
  static const auto trylock = next_definition<gboolean (*)(GRecMutex *)>("g_rec_mutex_trylock");
  const gboolean locked = trylock(mutex);
  if (locked) __tsan_acquire(mutex);
  return locked;
}

void g_rec_mutex_unlock(GRecMutex *mutex) {
  static const auto unlock = next_definition<void (*)(GRecMutex *)>("g_rec_mutex_unlock");
  __tsan_release(mutex);
  unlock(mutex);
}

void g_cond_wait(GCond *cond, GMutex *mutex) {
  static const auto wait = next_definition<void (*)(GCond *, GMutex *)>("g_cond_wait");
  __tsan_release(mutex);
  wait(cond, mutex);
  __tsan_acquire(mutex);
}

gboolean g_cond_wait_until(GCond *cond, GMutex *mutex, gint64 end_time) {
  static const auto wait_until = next_definition<gboolean (*)(GCond *, GMutex *, gint64)>("g_cond_wait_until");
  __tsan_release(mutex);
  const gboolean signalled = wait_until(cond, mutex, end_time);
  __tsan_acquire(mutex);
  return signalled;
}

guint g_idle_add_full(gint priority, GSourceFunc function, gpointer data, GDestroyNotify notify) {
  static const auto add = next_definition<guint (*)(gint, GSourceFunc, gpointer, GDestroyNotify)>("g_idle_add_full");
  auto *queued = new QueuedIdle{function, data, notify};
  __tsan_release(queued);
  return add(priority, run_queued_idle, queued, free_queued_idle);
}

void g_object_unref(gpointer object) {
  static const auto unref = next_definition<void (*)(gpointer)>("g_object_unref");
  __tsan_release(object);
  __tsan_acquire(object);
  unref(object);
}

void gst_mini_object_unref(GstMiniObject *object) {
  static const auto unref = next_definition<void (*)(GstMiniObject *)>("gst_mini_object_unref");
  __tsan_release(object);
  __tsan_acquire(object);
  unref(object);
}

}  // extern "C"
