// Keeps the screen's web view on our page and inside the window. A box behind
// a TV runs for months with a keyboard or remote that anyone may press, so
// nothing WebKit offers by default to leave the page may work: navigations
// go only where the navigation rule allows; no new window opens (window.open,
// target "_blank" links the link handler does not take); nothing is
// downloaded (an unattended disk would fill); there is no context menu
// (Back, Reload, Open Link, Download Linked File); and nothing dropped on
// the window is taken (a dropped address or file would load). Each refusal,
// and each time the page leaves for one of its addresses, is one
// "plumo-tv: ..." line on standard error. Main thread only.
#pragma once

#include <webkit/webkit.h>

#include "host/platform/web_view_host.h"

namespace plumo {

// Applies the rules to `web_view`, which shows `config`'s page.
void confine_page(WebKitWebView* web_view, const WebViewHostConfig& config);

// Cancels every download that `session` starts, whatever starts it.
void refuse_downloads(WebKitNetworkSession* session);

}  // namespace plumo
