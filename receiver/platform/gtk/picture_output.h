// Where the software display path puts its pictures: two images in shared
// memory that the display server reads itself, written in turn by one
// presenting thread (DirectPresenter). X11ShmOutput puts them on an X window;
// WaylandShmOutput attaches them to a subsurface of a Wayland window.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_PICTURE_OUTPUT_H
#define PLUMO_RECEIVER_PLATFORM_GTK_PICTURE_OUTPUT_H

#include <cstdint>
#include <string>

#include "receiver/video/frame_converter.h"

namespace plumo {

class PictureOutput {
 public:
  static constexpr int kImages = 2;

  virtual ~PictureOutput() = default;

  // Image `index` (0..kImages-1) at `width` x `height`, free to be written;
  // its pixels are kept while the size stays. A null view when shared memory
  // cannot be had.
  virtual BgrxImageView image(int index, int width, int height) = 0;
  // Shows image `index` at (`x`, `y`) of `window` (outputs that hold their
  // own surface take any window but none, and their own place). False when
  // the picture could not be shown.
  virtual bool put(int index, uint32_t window, int x, int y) = 0;
  // Why image() or put() failed for good, or empty.
  virtual const std::string &lasting_problem() const = 0;
  // Whether a put replaces the window's own pixels, so that the page must be
  // blended into the image first; false where the display server composes
  // the page over the picture itself.
  virtual bool covers_page() const = 0;
  // Whether a change of the page must be put on screen anew over the picture
  // shown: true where GTK's repaint of the page lies beneath the picture.
  virtual bool hides_page_repaints() const = 0;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_PICTURE_OUTPUT_H
