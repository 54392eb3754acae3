// Everything the host knows before the window opens: the application's fixed
// identity, the main window's configuration, the embedded front end and this
// run's bridge key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/assets/embedded_asset_table.h"
#include "host/platform/web_view_host.h"

namespace plumo {

struct ApplicationIdentity {
  std::string_view product_name = "Plumo TV";
  std::string_view version = "0.1.0";
  std::string_view package_name = "plumo-tv";
  std::string_view application_id = "tv.plumo.PlumoTV";
};

inline constexpr std::string_view kPageScheme = "plumo";
inline constexpr std::string_view kPageUrl = "plumo://localhost/";

struct ApplicationContext {
  ApplicationIdentity identity;
  WindowConfig main_window;
  const EmbeddedAssetTable* assets = nullptr;
  std::string bridge_key;
};

struct BuiltContext {
  std::optional<ApplicationContext> context;
  std::string error;  // why the context could not be built
};

// Fails when the asset table cannot serve the page. The bridge key is made
// here; an entropy failure propagates as std::system_error.
BuiltContext build_application_context(const EmbeddedAssetTable& assets, bool fullscreen);

}  // namespace plumo
