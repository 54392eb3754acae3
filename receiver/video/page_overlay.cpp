// Page tiles blended over the direct path's frames; see page_overlay.h.
#include "receiver/video/page_overlay.h"

#include <pixman.h>

#include <algorithm>
#include <cstring>

#include "receiver/video/shared_slot.h"

namespace plumo {
namespace {

// Readers get their own reference from this slot, so an image replaced in the middle of a frame
// lives until that frame lets go of it.
SharedSlot<const PageImage> published;

}  // namespace

// Copies the pixels, so the caller's buffer is not needed afterwards, then marks the used tiles
// and joins neighbours into runs. Tile counts round up: a width of 130 gives 3 columns, the last 2
// pixels wide. The sizes of pixels_ and used_ rely on the members declared before them.
PageImage::PageImage(int left, int top, int width, int height, const uint8_t *pixels, int stride)
    : left_(left),
      top_(top),
      width_(width),
      height_(height),
      columns_((width + kTile - 1) / kTile),
      rows_((height + kTile - 1) / kTile),
      pixels_(static_cast<size_t>(width) * height),
      used_(static_cast<size_t>(columns_) * rows_) {
  for (int row = 0; row < height; ++row) {
    uint32_t *line = &pixels_[static_cast<size_t>(row) * width];
    std::memcpy(line, pixels + static_cast<size_t>(row) * stride, static_cast<size_t>(width) * 4);
    for (int column = 0; column < width; ++column) {
      // Alpha is the top byte of the word on a little-endian machine; one pixel with any alpha
      // marks its whole tile.
      if (line[column] >> 24 == 0) continue;
      used_[static_cast<size_t>(row / kTile) * columns_ + column / kTile] = 1;
    }
  }
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      if (!tile_used(column, row)) continue;
      // Used columns 2, 3 and 4 become one run {row, 2, 3}. The inner loop leaves column on the
      // last used tile, so the outer step goes on behind it.
      const int first = column;
      while (column + 1 < columns_ && tile_used(column + 1, row)) ++column;
      runs_.push_back({row, first, column + 1 - first});
    }
  }
}

PageImage::Area PageImage::drawn_area() const {
  if (runs_.empty()) return {};
  int first_column = columns_, end_column = 0;
  for (const TileRun &run : runs_) {
    first_column = std::min(first_column, run.first_column);
    end_column = std::max(end_column, run.first_column + run.columns);
  }
  // Runs are stored in row order, so the first and last give the vertical bounds; the horizontal
  // ones need the scan above.
  const int x = first_column * kTile, y = runs_.front().row * kTile;
  return {x, y, std::min(width_, end_column * kTile) - x, std::min(height_, (runs_.back().row + 1) * kTile) - y};
}

void PageImage::blend_over(const BgrxImageView &picture, int x, int y, Saved *saved) const {
  // Cleared before the early return, so that a restore after a blend without overlap writes
  // nothing back.
  saved->pixels.clear();
  saved->spans.clear();
  // The picture's rectangle in window pixels, clipped to the page.
  const int from_x = std::max(x, left_), to_x = std::min(x + picture.width, left_ + width_);
  const int from_y = std::max(y, top_), to_y = std::min(y + picture.height, top_ + height_);
  if (from_x >= to_x || from_y >= to_y) return;
  // pixman's SIMD OVER; the images only wrap the pixels, which stay ours.
  pixman_image_t *page =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, width_, height_, const_cast<uint32_t *>(pixels_.data()), width_ * 4);
  // The target format has no alpha, so pixman treats the picture as opaque.
  pixman_image_t *target = pixman_image_create_bits(PIXMAN_x8r8g8b8, picture.width, picture.height,
                                                    reinterpret_cast<uint32_t *>(picture.pixels), picture.stride);
  for (const TileRun &run : runs_) {
    // Clips the run to the overlap, in window pixels: with the page at 0, a run of 3 tiles from
    // column 2 covers 128 to 320, and a picture starting at 200 leaves 200 to 320.
    const int span_from = std::max(from_x, left_ + run.first_column * kTile);
    const int span_to = std::min(to_x, left_ + (run.first_column + run.columns) * kTile);
    const int rows_from = std::max(from_y, top_ + run.row * kTile);
    const int rows_to = std::min(to_y, top_ + (run.row + 1) * kTile);
    if (span_from >= span_to || rows_from >= rows_to) continue;
    const int width = span_to - span_from;
    for (int window_y = rows_from; window_y < rows_to; ++window_y) {
      const auto *row =
          reinterpret_cast<const uint32_t *>(picture.pixels + static_cast<size_t>(window_y - y) * picture.stride) +
          (span_from - x);
      // Must happen before the composite below overwrites these pixels. Spans are in picture
      // coordinates, so restoring needs neither the page nor the window position.
      saved->spans.push_back({span_from - x, window_y - y, width});
      saved->pixels.insert(saved->pixels.end(), row, row + width);
    }
    // The same window corner is given twice, relative to the page as source and to the picture as
    // target.
    pixman_image_composite32(PIXMAN_OP_OVER, page, nullptr, target, span_from - left_, rows_from - top_, 0, 0,
                             span_from - x, rows_from - y, width, rows_to - rows_from);
  }
  // Frees only the wrappers; the pixels belong to the page image and the caller.
  pixman_image_unref(target);
  pixman_image_unref(page);
}

void PageImage::restore(const BgrxImageView &picture, const Saved &saved) {
  // The saved pixels lie back to back in span order, so one pointer walks through them. Spans are
  // not clipped again, hence the need for a picture of the same size; its stride may differ.
  const uint32_t *kept = saved.pixels.data();
  for (const Saved::Span &span : saved.spans) {
    auto *target = reinterpret_cast<uint32_t *>(picture.pixels + static_cast<size_t>(span.y) * picture.stride) + span.x;
    std::memcpy(target, kept, static_cast<size_t>(span.width) * 4);
    kept += span.width;
  }
}

std::shared_ptr<const PageImage> current_page_image() { return published.load(); }

void publish_page_image(std::shared_ptr<const PageImage> image) {
  // A page without used tiles is stored as null, so readers need only one check for nothing to
  // blend.
  if (image && image->empty()) image = nullptr;
  published.store(std::move(image));
}

}  // namespace plumo
