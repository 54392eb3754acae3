// What the video display tests read back from a real display: where a
// widget was laid out, the screen as pixels (an X screen, or a weston
// output), and the log lines written meanwhile.
#ifndef PLUMO_TESTS_VIDEO_DISPLAY_READBACK_H
#define PLUMO_TESTS_VIDEO_DISPLAY_READBACK_H

#include <gtk/gtk.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tests/video/test_picture.h"

namespace plumo::test {

// Bounds of `widget` in its parent's coordinates, once it has been laid out.
graphene_rect_t bounds_in_parent(GtkWidget *widget);

// The screen as RGB pixels (taken with ImageMagick's import on X, with
// weston-screenshooter under weston).
struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  static Screenshot take();
  Rgb at(int x, int y) const;
  // Writes the screenshot as PNG, for a person to look at.
  void save(const std::string &path) const;
};

// Collects the log lines written while it lives.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  std::vector<std::string> lines() const;
  std::vector<std::string> lines_containing(const std::string &text) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace plumo::test

#endif  // PLUMO_TESTS_VIDEO_DISPLAY_READBACK_H
