// Where the page's web view may go. An unattended screen must keep showing
// our page: a stray link, a dropped address or a script must not take it to
// another site (which would then stay there, even across a reload after a
// web-process crash). The web view follows only navigations to our own page
// (the trusted origin, and our scheme's pages) and to the few addresses the
// front end deliberately leaves for (the legacy web app, the store pages),
// including what lies under them; it refuses every other one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plumo {

class NavigationRule {
 public:
  // `own_origins` are origins ("scheme://host[:port]") whose every page is
  // ours; `leave_addresses` are addresses the page may leave for.
  NavigationRule(std::vector<std::string> own_origins, std::vector<std::string> leave_addresses);

  bool allows(std::string_view address) const;
  // True for an allowed address that is not one of our own pages.
  bool leaves_our_page(std::string_view address) const;

 private:
  bool is_own_page(std::string_view address) const;
  bool is_under_leave_address(std::string_view address) const;

  std::vector<std::string> own_origins_;
  std::vector<std::string> leave_addresses_;
};

}  // namespace plumo
