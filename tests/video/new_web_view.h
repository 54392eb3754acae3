// webkit_web_view_new for the tests and benchmarks that put a page over the
// video stage, with LeakSanitizer's check off for the construction alone.
// WebKitGTK 2.50 leaves four blocks (192 bytes) of its own behind for every
// web view it makes, still there after the view is finalized; they point only
// at each other and are allocated inside WebKit's construction of the view,
// so the leak report at exit would blame WebKit's code, not ours. Whatever
// the page and our code do with the view afterwards is checked as ever.
#ifndef PLUMO_TESTS_VIDEO_NEW_WEB_VIEW_H
#define PLUMO_TESTS_VIDEO_NEW_WEB_VIEW_H

#include <webkit/webkit.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace plumo::test {

inline GtkWidget *new_web_view() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler webkit_construction;
#endif
  return webkit_web_view_new();
}

}  // namespace plumo::test

#endif  // PLUMO_TESTS_VIDEO_NEW_WEB_VIEW_H
