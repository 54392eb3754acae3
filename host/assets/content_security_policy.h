// The Content-Security-Policy sent with every answer of our scheme. Only our
// own code may reach the host through the page's bridge, so the page runs
// scripts from its own origin and from the origins its configured analytics
// load them from (page-policy.json), and nothing else: no inline or injected
// script, no plug-in, no other base address. Workers come from the page's
// own origin or its own blob: addresses (the session replay's compressor).
// Everything else (connections to the backend, styles, images) is left as
// the page needs it.
#pragma once

#include <string>
#include <vector>

namespace plumo {

// `script_origins` are "scheme://host[:port]" origins; any other text is left out.
std::string content_security_policy(const std::vector<std::string>& script_origins);

}  // namespace plumo
