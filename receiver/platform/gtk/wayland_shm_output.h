// Puts 32-bit pictures on a Wayland window through shared memory (wl_shm):
// each picture is a buffer attached to a subsurface of the window's surface,
// above it, as X11ShmOutput's put lies over the window's pixels: the page is
// blended into the picture first (GTK's drawing of the stage beneath may be
// opaque, so a subsurface below it would not show). No GL and no GTK pass is
// involved.
//
// Its objects live on an event queue of their own, dispatched by the
// presenting thread, so buffer releases never wait for GTK's main loop. Two
// buffers are kept and reallocated only when their size changes; a buffer is
// written again only once the compositor has released it (one it keeps for
// too long is left to it and replaced).
//
// The subsurface follows the layer from the main thread (place()); the
// pictures come from the presenting thread (image(), put()).
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_WAYLAND_SHM_OUTPUT_H
#define PLUMO_RECEIVER_PLATFORM_GTK_WAYLAND_SHM_OUTPUT_H

#include <memory>
#include <string>

#include "receiver/platform/gtk/picture_output.h"

struct wl_surface;
typedef struct _GdkDisplay GdkDisplay;

namespace plumo {

class WaylandShmOutput final : public PictureOutput {
 public:
  // Binds the compositor's wl_compositor, wl_subcompositor and wl_shm on
  // `display`; null, with the reason, when it is no Wayland display or one
  // of them is missing.
  static std::unique_ptr<WaylandShmOutput> connect(GdkDisplay *display, std::string *error);
  ~WaylandShmOutput() override;
  WaylandShmOutput(const WaylandShmOutput &) = delete;
  WaylandShmOutput &operator=(const WaylandShmOutput &) = delete;

  // Main thread: the pictures go over `parent`, their top-left at (`x`,
  // `y`) of it in surface coordinates, with `scale` buffer pixels to a
  // surface pixel; a null parent takes them off the window. The place
  // applies at the parent's next commit.
  void place(wl_surface *parent, int x, int y, int scale);

  BgrxImageView image(int index, int width, int height) override;
  // Attaches image `index` to the subsurface; false while it is off the
  // window.
  bool put(int index, uint32_t window, int x, int y) override;
  const std::string &lasting_problem() const override;
  // The subsurface covers the page's part of the window.
  bool covers_page() const override { return true; }
  bool hides_page_repaints() const override { return true; }

 private:
  struct Connection;
  explicit WaylandShmOutput(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_WAYLAND_SHM_OUTPUT_H
