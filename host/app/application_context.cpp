/*
 * Checks that the page can be served, then fills in the window's settings and a fresh bridge key.
 */
#include "host/app/application_context.h"

#include "host/app/bridge_key.h"

namespace plumo {

BuiltContext build_application_context(const EmbeddedAssetTable& assets, bool fullscreen) {
  if (!assets.find("/index.html")) return {std::nullopt, "the embedded assets have no /index.html"};
  ApplicationContext context;
  context.main_window = WindowConfig{
      .label = "main",
      .title = std::string(context.identity.product_name),
      .width = 1280,
      .height = 720,
      .fullscreen = fullscreen,
      .transparent = true,
      .decorated = true,
  };
  // Borrowed, not copied: the table must outlive the context and whatever takes this pointer from
  // it.
  context.assets = &assets;
  context.bridge_key = generate_bridge_key();
  return {std::move(context), {}};
}

}  // namespace plumo
