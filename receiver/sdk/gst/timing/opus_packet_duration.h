// Number of 48 kHz samples in one Opus packet, read from its table-of-contents
// byte (RFC 6716, section 3.1). The jitter-buffer meter counts emitted audio
// in samples, as the W3C statistics do.
#ifndef PLUMO_RECEIVER_SDK_GST_TIMING_OPUS_PACKET_DURATION_H
#define PLUMO_RECEIVER_SDK_GST_TIMING_OPUS_PACKET_DURATION_H

#include <cstddef>
#include <cstdint>

namespace plumo::gst {

// 0 when the packet is empty or malformed.
int opus_packet_samples(const uint8_t *payload, size_t size);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_TIMING_OPUS_PACKET_DURATION_H
