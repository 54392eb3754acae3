// Starts the page's load once the window has painted its first frame. Loading
// the first page starts the web process, and with it the sandbox's bus proxy,
// which blocks this thread for 0.1 to 0.3 s; begun before the window is
// painted, it holds back the window and its start-up splash by as much. A
// window that is not painted within a short wait (not shown, say) loads the
// page anyway. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

namespace plumo {

inline constexpr guint kFirstFrameWaitMilliseconds = 300;

// `window` must be realised (presented); `web_view` must outlive the wait or
// be destroyed with the window.
void load_after_first_frame(GtkWindow* window, WebKitWebView* web_view, std::string url);

}  // namespace plumo
