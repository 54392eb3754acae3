/*
 * Sorts an address into own page, leave address or neither. Own pages are matched by whole origin,
 * leave addresses by text prefix, and both public checks combine those two tests. An address that
 * passes both counts as our own page.
 */
#include "host/page/navigation_rule.h"

#include <algorithm>

#include "host/page/page_origin.h"

namespace plumo {

namespace {

// "https://a.example/legacy" covers itself and ".../legacy/x", ".../legacy?x"
// and ".../legacy#x", but not ".../legacyx"; a bare origin covers its pages.
bool is_under(std::string_view address, std::string base) {
  if (origin_of(base).empty()) return false;
  if (origin_of(base) == base) base += '/';  // as the web view writes it
  if (!address.starts_with(base)) return false;
  if (address.size() == base.size() || base.ends_with('/')) return true;
  // The address starts with base and differs in length, so it is longer and this index is in
  // range.
  const char next = address[base.size()];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace

NavigationRule::NavigationRule(std::vector<std::string> own_origins, std::vector<std::string> leave_addresses)
    : own_origins_(std::move(own_origins)), leave_addresses_(std::move(leave_addresses)) {}

bool NavigationRule::is_own_page(std::string_view address) const {
  const std::string origin = origin_of(address);
  // An address without an origin, such as "about:blank", is refused before the list is searched.
  return !origin.empty() && std::find(own_origins_.begin(), own_origins_.end(), origin) != own_origins_.end();
}

bool NavigationRule::is_under_leave_address(std::string_view address) const {
  return std::any_of(leave_addresses_.begin(), leave_addresses_.end(),
                     [address](const std::string& base) { return is_under(address, base); });
}

bool NavigationRule::allows(std::string_view address) const {
  return is_own_page(address) || is_under_leave_address(address);
}

bool NavigationRule::leaves_our_page(std::string_view address) const {
  return !is_own_page(address) && is_under_leave_address(address);
}

}  // namespace plumo
