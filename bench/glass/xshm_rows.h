// A few short bands of the X screen, read through the MIT shared-memory
// extension: the X server copies straight into memory we map, with no
// socket transfer, so a band can be read about a thousand times a second
// without loading the server that the receiver under test also draws to.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/shm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plumo::bench {

class XShmRows {
 public:
  // Opens the display and one band per top edge, each width x height pixels at x.
  // Throws std::runtime_error with the reason when the display or the extension is missing.
  XShmRows(const std::string& display, int x, int width, int height, const std::vector<int>& tops);
  ~XShmRows();
  XShmRows(const XShmRows&) = delete;
  XShmRows& operator=(const XShmRows&) = delete;

  // Copies every band from the screen; false when the server refused.
  bool Grab();

  // Luminance (0-255) of the screen pixel at column x (screen coordinates) and line
  // `line` of band `band`.
  double Luma(int band, int x, int line) const;

  int Left() const { return x_; }

 private:
  struct Band {
    int top = 0;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
  };

  Display* display_ = nullptr;
  int x_ = 0;
  std::vector<Band> bands_;
};

}  // namespace plumo::bench
