// Sanitizer reports that belong to GLib or GStreamer themselves, not to the
// receiver, compiled into the tests that run in the sanitizer trees. Each
// entry says why it is not ours.

extern "C" {

// AddressSanitizer: unwind allocations fully, so that the suppression below
// matches only what the loader's constructors allocate (the fast unwinder
// stops inside GLib, which has no frame pointers).
const char *__asan_default_options() { return "fast_unwind_on_malloc=0"; }

// LeakSanitizer: GLib allocates its per-process tables while the dynamic
// loader runs library constructors and never frees them by design.
// GLib's interned strings and fontconfig's configuration (loaded for GTK's
// window) are kept for the life of the process, also by design. So are
// GLib's quarks: when its quark table grows, GLib leaves the old array
// allocated on purpose (a reader on another thread may still hold it), and
// a thousand sessions add enough quarks to grow it (GStreamer names some caps
// fields after each stream's SSRC, and registers its tags' names as quarks as
// plugins load).
// Nothing that JavaScriptCore or WebKit allocate is dropped by library: a
// string or value of theirs that our code forgets is ours to free, and
// tests/host/lsan_self_check_test.cpp checks that it is reported. (The blocks
// WebKit leaves per web view are left out where the tests make the view, see
// tests/video/new_web_view.h.)
// OpenSSL, which only GStreamer's DTLS element calls (the receiver never
// links it), keeps each thread's error queue and random generator in
// thread-local storage and frees them from a thread-exit hook. Its own exit
// handler removes that hook, so a streaming or ICE thread that finishes
// while the process exits leaves its state allocated; only memory that
// OpenSSL allocates is dropped from the report.
const char *__lsan_default_suppressions() {
  return "leak:_dl_init\n"
         "leak:g_intern_string\n"
         "leak:g_quark_from_string\n"
         "leak:g_quark_from_static_string\n"
         "leak:libfontconfig.so.1\n"
         "leak:libcrypto.so.3\n";
}

// ThreadSanitizer: GLib 2.74 builds GMutex, GCond, GRecMutex and its reference
// counts on raw futexes and atomics that the sanitizer cannot see, so every
// hand-over between GStreamer's threads (streaming tasks, webrtcbin's and the
// ICE agent's loops, GstTask joins) looks unsynchronised to it.
//
// Interceptors (memcpy, free, pthread_mutex_*, ...) called from libraries
// that are not instrumented (GLib, GStreamer and its plugins, the codec and
// TLS libraries, Mesa's software renderer) are not checked
// (ignore_noninstrumented_modules): those libraries allocate, free and copy
// memory for each other across hand-overs that stay invisible even with
// tsan_glib_sync.cpp (GLib's own main-context and queue locks, Mesa's
// futexes). Per-library called_from_lib entries would do the same, but the
// sanitizer aborts when such a library is unloaded, as Mesa's driver is.
// Calls from our own code are checked as ever.
//
// race_top: a race report is dropped only when the racing access itself (the
// top frame of an access stack) is inside one of these libraries. A plain
// `race:` entry would match any frame of any stack in the report, the
// creation stack of every thread GLib starts included, and so hide races in
// our own code on GStreamer's threads; the self-check test keeps this honest.
//
// thread: GLib's shared thread pools keep idle workers that are never joined.
// mutex: GStreamer's core elements mix GMutex and pthread locking.
const char *__tsan_default_options() { return "ignore_noninstrumented_modules=1"; }

const char *__tsan_default_suppressions() {
  return "race_top:libglib-2.0.so.0\n"
         "race_top:libgobject-2.0.so.0\n"
         "race_top:libgstreamer-1.0.so.0\n"
         "race_top:libgstbase-1.0.so.0\n"
         "race_top:libgstwebrtc.so\n"
         "race_top:libgstrtpmanager.so\n"
         "race_top:libnice.so.10\n"
         "race_top:libgstsdp-1.0.so.0\n"
         "race_top:libgstvideotestsrc.so\n"
         "race_top:libgstcoreelements.so\n"
         // ORC (GStreamer's conversion kernels) fills its opcode tables once
         // behind its own lock, which the sanitizer cannot see.
         "race_top:liborc-0.4.so.0\n"
         // Mesa's software renderer (llvmpipe) hands work between its own
         // threads with futexes the sanitizer cannot see.
         "race_top:swrast_dri.so\n"
         "thread:libglib-2.0.so.0\n"
         "mutex:libgstcoreelements.so\n";
}

}  // extern "C"
