// Brings the page back when its web process dies: a screen runs unattended
// for weeks, and a blank window helps nobody. The reload waits as
// PageReloadBackoff says (1 s for a single crash, longer for each crash in a
// row, up to 30 s), each attempt is logged, and after repeated crashes a
// plain notice in the window says that the screen is being brought back. The
// notice goes once the page has stayed up for a while. Main thread only.
#pragma once

#include <webkit/webkit.h>

namespace plumo {

// Watches `web_view` for the rest of its life.
void recover_page_after_web_process_crashes(WebKitWebView* web_view);

}  // namespace plumo
