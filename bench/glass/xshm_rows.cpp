/*
 * Copies fixed bands of the X root window into shared memory and reads single pixels from them as
 * luminance. The constructor sets up one image and one segment per band. Grab() then overwrites
 * the bands in place, and Luma() reads what the last Grab() left there.
 */
#include "xshm_rows.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>

#include <stdexcept>

namespace plumo::bench {

XShmRows::XShmRows(const std::string& display, int x, int width, int height, const std::vector<int>& tops) : x_(x) {
  display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open display " + display);
  if (!XShmQueryExtension(display_)) throw std::runtime_error("the X server has no MIT-SHM extension");
  const int screen = DefaultScreen(display_);
  // The images keep a pointer to their segment info: the bands must never move.
  bands_.reserve(tops.size());
  for (int top : tops) {
    Band& band = bands_.emplace_back();
    band.top = top;
    band.image = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                                 nullptr, &band.segment, width, height);
    if (band.image == nullptr) {
      bands_.pop_back();
      throw std::runtime_error("XShmCreateImage failed");
    }
    // Luma() relies on this layout: four bytes a pixel, blue first and red third.
    if (band.image->bits_per_pixel != 32 || band.image->red_mask != 0xff0000 || band.image->blue_mask != 0xff ||
        band.image->byte_order != LSBFirst) {
      XDestroyImage(band.image);
      bands_.pop_back();
      throw std::runtime_error("only little-endian 32-bit RGB screens are read");
    }
    band.segment.shmid = shmget(IPC_PRIVATE, band.image->bytes_per_line * height, IPC_CREAT | 0600);
    band.segment.shmaddr = band.image->data = static_cast<char*>(shmat(band.segment.shmid, nullptr, 0));
    band.segment.readOnly = False;
    // The XSync below makes the server process the attach before the segment is marked for
    // removal.
    XShmAttach(display_, &band.segment);
    // Marked for removal now, so the segment goes with the last detach even if we crash.
    XSync(display_, False);
    shmctl(band.segment.shmid, IPC_RMID, nullptr);
  }
}

XShmRows::~XShmRows() {
  for (Band& band : bands_) {
    XShmDetach(display_, &band.segment);
    // For a shared image this frees the header but not the pixels, so the mapping needs its own
    // shmdt.
    XDestroyImage(band.image);
    shmdt(band.segment.shmaddr);
  }
  if (display_ != nullptr) XCloseDisplay(display_);
}

// Bands are copied one after another in the order of tops, each call waiting for the server's
// reply, so they can show different moments of the screen.
bool XShmRows::Grab() {
  const Window root = DefaultRootWindow(display_);
  for (Band& band : bands_) {
    if (!XShmGetImage(display_, root, band.image, x_, band.top, AllPlanes)) return false;
  }
  return true;
}

double XShmRows::Luma(int band, int x, int line) const {
  const XImage* image = bands_.at(band).image;
  const auto* row = reinterpret_cast<const uint8_t*>(image->data + line * image->bytes_per_line);
  // With x_ = 100, column 103 starts 3 * 4 = 12 bytes into the row.
  const uint8_t* pixel = row + (x - x_) * 4;
  // Little-endian BGRX.
  return 0.299 * pixel[2] + 0.587 * pixel[1] + 0.114 * pixel[0];
}

}  // namespace plumo::bench
