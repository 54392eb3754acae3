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
const char *__lsan_default_suppressions() { return "leak:_dl_init\n"; }

// ThreadSanitizer: GLib 2.74 builds GMutex, GCond, GRecMutex and its reference
// counts on raw futexes and atomics that the sanitizer cannot see, so every
// hand-over between GStreamer's threads (streaming tasks, webrtcbin's and the
// ICE agent's loops, GstTask joins) looks unsynchronised to it.
//
// called_from_lib: the sanitizer's interceptors (memcpy, free, ...) ignore
// calls made from inside these libraries (webrtcbin's plugin among them) and
// the codec and TLS libraries under them, which allocate, free and copy
// memory for each other across hand-overs that stay invisible even with
// tsan_glib_sync.cpp (GLib's own main-context and queue locks, which GLib
// takes without going through its exported functions).
//
// race_top: a race report is dropped only when the racing access itself (the
// top frame of an access stack) is inside one of these libraries. A plain
// `race:` entry would match any frame of any stack in the report, the
// creation stack of every thread GLib starts included, and so hide races in
// our own code on GStreamer's threads; the self-check test keeps this honest.
//
// thread: GLib's shared thread pools keep idle workers that are never joined.
// mutex: GStreamer's core elements mix GMutex and pthread locking.
const char *__tsan_default_suppressions() {
  return "called_from_lib:libglib-2.0.so.0\n"
         "called_from_lib:libgobject-2.0.so.0\n"
         "called_from_lib:libgio-2.0.so.0\n"
         "called_from_lib:libgstreamer-1.0.so.0\n"
         "called_from_lib:libgstbase-1.0.so.0\n"
         "called_from_lib:libgstrtp-1.0.so.0\n"
         "called_from_lib:libgstwebrtc-1.0.so.0\n"
         "called_from_lib:libgstwebrtcnice-1.0.so.0\n"
         "called_from_lib:libnice.so.10\n"
         "called_from_lib:libgstwebrtc.so\n"
         "called_from_lib:libgstvideo-1.0.so.0\n"
         "called_from_lib:libvpx.so.7\n"
         "called_from_lib:libopus.so.0\n"
         "called_from_lib:libcrypto.so.3\n"
         "called_from_lib:libssl.so.3\n"
         "race_top:libglib-2.0.so.0\n"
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
         "thread:libglib-2.0.so.0\n"
         "mutex:libgstcoreelements.so\n";
}

}  // extern "C"
