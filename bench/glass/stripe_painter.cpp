/*
 * Draws straight into the caller's planes and keeps no state between calls. Stripe and bar share
 * one height calculation and cover separate rows, so either can be painted first.
 */
#include "stripe_painter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stripe_reader.h"

namespace plumo::bench {
namespace {

constexpr uint8_t kWhite = 235;
constexpr uint8_t kBlack = 16;
constexpr uint8_t kNeutralChroma = 128;

int StripeHeight(int picture_height) { return static_cast<int>(std::lround(picture_height * kStripeHeight)); }

// Right and bottom are exclusive. `left` is not clamped, so it must not be negative; an empty span
// is skipped because its negative length would become a huge memset size.
void Fill(const Plane& plane, int left, int top, int right, int bottom, uint8_t value) {
  right = std::min(right, plane.width);
  bottom = std::min(bottom, plane.height);
  for (int row = std::max(top, 0); row < bottom; ++row) {
    if (right > left) std::memset(plane.data + row * plane.stride + left, value, right - left);
  }
}

}  // namespace

void PaintStripe(const Plane& luma, const Plane& chroma_u, const Plane& chroma_v, uint32_t time_low32, uint32_t frame) {
  const int stripe_height = StripeHeight(luma.height);
  const uint32_t words[kStripeRows] = {time_low32, frame};
  for (int row = 0; row < kStripeRows; ++row) {
    const int top = row * stripe_height / kStripeRows;
    const int bottom = (row + 1) * stripe_height / kStripeRows;
    for (int bit = 0; bit < kStripeBits; ++bit) {
      const bool white = ((words[row] >> (kStripeBits - 1 - bit)) & 1u) != 0;
      // Multiplying before dividing leaves no gaps: at width 1080, cells span 0-33, then 33-67.
      const int left = bit * luma.width / kStripeBits;
      const int right = (bit + 1) * luma.width / kStripeBits;
      Fill(luma, left, top, right, bottom, white ? kWhite : kBlack);
    }
  }
  // Rounded up so an odd stripe height, say 87, still gets neutral chroma (44 rows) under its last
  // line.
  const int chroma_height = (stripe_height + 1) / 2;
  Fill(chroma_u, 0, 0, chroma_u.width, chroma_height, kNeutralChroma);
  Fill(chroma_v, 0, 0, chroma_v.width, chroma_height, kNeutralChroma);
}

void PaintBar(const Plane& luma, uint64_t index) {
  const int bar = std::max(1, luma.width / 16);
  // Moves 8 pixels per frame and wraps while still wholly inside: at width 1920 the bar is 120
  // wide and `left` stays within 0-1800. Earlier bars are not erased here.
  const int left = static_cast<int>((index * 8) % static_cast<uint64_t>(luma.width - bar + 1));
  Fill(luma, left, StripeHeight(luma.height), left + bar, luma.height, kWhite);
}

}  // namespace plumo::bench
