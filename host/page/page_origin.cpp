/*
 * Cuts a URL down to a lower-case scheme, host and non-default port, so that callers can compare
 * origins as plain strings.
 */
#include "host/page/page_origin.h"

#include <algorithm>
#include <cctype>

namespace plumo {

namespace {
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
}  // namespace

std::string origin_of(std::string_view url) {
  const auto scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  const std::string scheme = lower(url.substr(0, scheme_end));
  if (!std::all_of(scheme.begin(), scheme.end(),
                   [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; })) {
    return {};
  }
  std::string_view authority = url.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string host_and_port = lower(authority);
  if (host_and_port.empty()) return {};
  for (const auto& [default_scheme, suffix] : {std::pair{"http", ":80"}, std::pair{"https", ":443"}}) {
    if (scheme == default_scheme && host_and_port.ends_with(suffix)) {
      host_and_port.resize(host_and_port.size() - std::string_view(suffix).size());
    }
  }
  return scheme + "://" + host_and_port;
}

}  // namespace plumo
