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

}  // extern "C"
