// The page as it lies over the video on the direct display path. The web
// view sits above the video layers, but the direct path puts each frame on
// the window itself, over whatever GTK drew there, page included; so each
// frame has the page blended over it first.
//
// The page changes rarely next to the video, and mostly draws nothing over
// the picture: its image is kept with a map of which 64x64 tiles hold any
// pixel that is not fully transparent, and a frame blends only those tiles,
// a row of neighbouring tiles at a time (one pixman call and one saved span
// per pixel row for the whole run, not per tile: a box such as the
// statistics panel covers a hundred tiles). A page that draws nothing over
// the picture costs nothing per frame; one that does (a disconnected notice,
// split-screen chrome, any box) still shows above the picture.
#ifndef PLUMO_RECEIVER_VIDEO_PAGE_OVERLAY_H
#define PLUMO_RECEIVER_VIDEO_PAGE_OVERLAY_H

#include <cstdint>
#include <memory>
#include <vector>

#include "receiver/video/frame_converter.h"

namespace plumo {

class PageImage {
 public:
  static constexpr int kTile = 64;

  // The page's pixels at (`left`, `top`) of the window, `width` x `height`,
  // premultiplied alpha with B, G, R, A bytes in memory order (cairo's
  // ARGB32 on a little-endian machine), rows `stride` bytes apart.
  PageImage(int left, int top, int width, int height, const uint8_t *pixels, int stride);

  bool empty() const { return runs_.empty(); }
  // The smallest rectangle of whole tiles, in the page's pixels and clipped
  // to it, that holds every pixel the page draws; all zero when empty().
  struct Area {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Area drawn_area() const;
  bool tile_used(int column, int row) const { return used_[static_cast<size_t>(row) * columns_ + column] != 0; }

  // Blends the page OVER `picture` (pixman), which lies at (`x`, `y`) of the window,
  // in the tiles that hold anything. The pixels it changes are kept in
  // `saved` (replacing what it held) so that restore() can give the picture
  // back without the page.
  struct Saved {
    std::vector<uint32_t> pixels;
    struct Span {
      int x, y, width;  // a run of picture pixels
    };
    std::vector<Span> spans;
  };
  void blend_over(const BgrxImageView &picture, int x, int y, Saved *saved) const;
  // Puts the pixels kept in `saved` back into `picture`, or into a copy of
  // the picture it was blended over (same size).
  static void restore(const BgrxImageView &picture, const Saved &saved);

 private:
  // Neighbouring used tiles of one tile row.
  struct TileRun {
    int row, first_column, columns;
  };

  int left_, top_, width_, height_;
  int columns_, rows_;
  std::vector<uint32_t> pixels_;  // packed, width_ per row
  std::vector<uint8_t> used_;
  std::vector<TileRun> runs_;  // in row order
};

// Any thread: the page image in force, or null (nothing over the video).
std::shared_ptr<const PageImage> current_page_image();
// Main thread: replaces the page image (null: none).
void publish_page_image(std::shared_ptr<const PageImage> image);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_VIDEO_PAGE_OVERLAY_H
