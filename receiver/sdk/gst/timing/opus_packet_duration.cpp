/*
 * Reads at most the first two bytes and decodes no audio: the top five bits of the first byte
 * select a frame length, its low two bits say how the number of frames is found, and the product
 * is the packet's sample count.
 */
#include "receiver/sdk/gst/timing/opus_packet_duration.h"

namespace plumo::gst {
namespace {

// Frame duration in samples at 48 kHz (120 samples = 2.5 ms).
int frame_samples(int config) {
  static constexpr int kSilk[] = {480, 960, 1920, 2880};  // 10, 20, 40, 60 ms
  static constexpr int kHybrid[] = {480, 960};            // 10, 20 ms
  static constexpr int kCelt[] = {120, 240, 480, 960};    // 2.5, 5, 10, 20 ms
  if (config < 12) return kSilk[config % 4];
  if (config < 16) return kHybrid[config % 2];
  return kCelt[config % 4];
}

}  // namespace

int opus_packet_samples(const uint8_t *payload, size_t size) {
  if (payload == nullptr || size == 0) return 0;
  const int config = payload[0] >> 3;
  int frames = 0;
  switch (payload[0] & 0x3) {
    case 0:
      frames = 1;
      break;
    case 1:
    case 2:
      frames = 2;
      break;
    default:
      if (size < 2) return 0;
      // The second byte carries the count here; a count of zero yields 0, like an unreadable
      // packet.
      frames = payload[1] & 0x3f;
      break;
  }
  return frames * frame_samples(config);
}

}  // namespace plumo::gst
