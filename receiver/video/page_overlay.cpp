// Page tiles blended over the direct path's frames; see page_overlay.h.
#include "receiver/video/page_overlay.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace plumo {
namespace {

std::atomic<std::shared_ptr<const PageImage>> published;

// source OVER destination, premultiplied: d = s + d * (255 - s.alpha) / 255,
// per byte, with the usual exact-enough division by 255.
uint32_t over(uint32_t source, uint32_t destination) {
  const uint32_t alpha = source >> 24;
  if (alpha == 255) return source;
  if (alpha == 0) return destination;
  const uint32_t keep = 255 - alpha;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t scaled = ((destination >> shift) & 0xff) * keep + 128;
    const uint32_t channel = ((source >> shift) & 0xff) + ((scaled + (scaled >> 8)) >> 8);
    result |= std::min<uint32_t>(channel, 255) << shift;
  }
  return result;
}

}  // namespace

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
      if (line[column] >> 24 == 0) continue;
      used_[static_cast<size_t>(row / kTile) * columns_ + column / kTile] = 1;
      any_tile_ = true;
    }
  }
}

void PageImage::blend_over(const BgrxImageView &picture, int x, int y, Saved *saved) const {
  saved->pixels.clear();
  saved->spans.clear();
  // The picture's rectangle in the page's tile grid.
  const int from_x = std::max(x, left_), to_x = std::min(x + picture.width, left_ + width_);
  const int from_y = std::max(y, top_), to_y = std::min(y + picture.height, top_ + height_);
  if (from_x >= to_x || from_y >= to_y) return;
  for (int tile_row = (from_y - top_) / kTile; tile_row <= (to_y - 1 - top_) / kTile; ++tile_row) {
    for (int tile_column = (from_x - left_) / kTile; tile_column <= (to_x - 1 - left_) / kTile; ++tile_column) {
      if (!tile_used(tile_column, tile_row)) continue;
      const int span_from = std::max(from_x, left_ + tile_column * kTile);
      const int span_to = std::min(to_x, left_ + (tile_column + 1) * kTile);
      const int rows_from = std::max(from_y, top_ + tile_row * kTile);
      const int rows_to = std::min(to_y, top_ + (tile_row + 1) * kTile);
      for (int window_y = rows_from; window_y < rows_to; ++window_y) {
        auto *target =
            reinterpret_cast<uint32_t *>(picture.pixels + static_cast<size_t>(window_y - y) * picture.stride) +
            (span_from - x);
        const uint32_t *page = &pixels_[static_cast<size_t>(window_y - top_) * width_ + (span_from - left_)];
        const int width = span_to - span_from;
        saved->spans.push_back({span_from - x, window_y - y, width});
        saved->pixels.insert(saved->pixels.end(), target, target + width);
        for (int i = 0; i < width; ++i) target[i] = over(page[i], target[i]);
      }
    }
  }
}

void PageImage::restore(const BgrxImageView &picture, Saved *saved) {
  const uint32_t *kept = saved->pixels.data();
  for (const Saved::Span &span : saved->spans) {
    auto *target = reinterpret_cast<uint32_t *>(picture.pixels + static_cast<size_t>(span.y) * picture.stride) + span.x;
    std::memcpy(target, kept, static_cast<size_t>(span.width) * 4);
    kept += span.width;
  }
  saved->pixels.clear();
  saved->spans.clear();
}

std::shared_ptr<const PageImage> current_page_image() { return published.load(); }

void publish_page_image(std::shared_ptr<const PageImage> image) {
  if (image && image->empty()) image = nullptr;
  published.store(std::move(image));
}

}  // namespace plumo
