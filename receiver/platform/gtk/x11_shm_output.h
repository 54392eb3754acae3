// Puts 32-bit pictures into an X11 window through shared memory (MIT-SHM):
// the pixels are written once into a segment the X server reads directly, and
// one request copies them to the window. This is the whole presentation of
// the software display path: no GL pass and no compositing of the window.
//
// It keeps its own XCB connection, so that a presenting thread needs no lock
// shared with GTK's connection, and X errors (a window that is gone) come back
// as results instead of ending the process. Two images are kept and are
// reallocated only when their size changes. One thread at a time.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_X11_SHM_OUTPUT_H
#define PLUMO_RECEIVER_PLATFORM_GTK_X11_SHM_OUTPUT_H

#include <cstdint>
#include <memory>
#include <string>

#include "receiver/platform/gtk/picture_output.h"

namespace plumo {

class X11ShmOutput final : public PictureOutput {
 public:
  // Connects to `display_name`; null, with the reason, when the display
  // cannot be reached, has no MIT-SHM, cannot read this process's shared
  // memory (a remote server, another IPC namespace), or its screen's visual
  // takes pixels in another layout than BGRx. Windows of another visual
  // are refused at put().
  static std::unique_ptr<X11ShmOutput> connect(const std::string &display_name, std::string *error);
  ~X11ShmOutput() override;
  X11ShmOutput(const X11ShmOutput &) = delete;
  X11ShmOutput &operator=(const X11ShmOutput &) = delete;

  // Image `index` (0..kImages-1) at `width` x `height`; its pixels are kept
  // while the size stays. A null view when shared memory cannot be had.
  BgrxImageView image(int index, int width, int height) override;
  // Copies image `index` to (`x`, `y`) of `window` and returns once the
  // server has read it, so the image may be written again. False when the
  // window is gone, its visual is not BGRx, or the connection failed.
  bool put(int index, uint32_t window, int x, int y) override;
  // Why image() or put() failed for good (no shared memory of the size
  // asked for, a window whose visual is not BGRx), or empty: a window that
  // went away is no lasting failure.
  const std::string &lasting_problem() const override;
  // The put replaces the window's pixels, the page's included.
  bool covers_page() const override { return true; }
  // GTK's repaint of the page goes over the picture (DirectVideoWidget).
  bool hides_page_repaints() const override { return false; }

 private:
  struct Connection;
  explicit X11ShmOutput(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_X11_SHM_OUTPUT_H
