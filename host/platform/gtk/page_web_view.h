// The web view that shows the page: transparent, with its web data kept in the
// configured directory, the bridge and start-up scripts injected into our
// page's top frame at document start, our URI scheme answered from the
// configured handler, page requests handed to `on_request` after the key
// and origin checks, and the page kept in the window (page_confinement.h).
// Main thread only.
#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "host/platform/web_view_host.h"

namespace plumo {

// Registers our scheme on the default web context; once per process, before
// the first web view loads.
void register_page_scheme(const WebViewHostConfig& config);

// Loads the trusted certificates into `session`; returns an error
// description, or an empty text.
std::string trust_certificates(WebKitNetworkSession* session, const std::vector<TrustedCertificate>& certificates);

// Creates the web view (floating reference) for the page; loading the page
// (config.start_url) is the caller's to start. `config` must outlive it.
GtkWidget* create_page_web_view(const WebViewHostConfig& config, WebKitNetworkSession* session);

}  // namespace plumo
