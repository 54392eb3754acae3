// Reads a transport-wide congestion-control feedback message (RTCP RTPFB,
// FMT 15) back the way a sender does, for tests of what the receiver writes.
#ifndef PLUMO_TESTS_RECEIVER_TRANSPORT_FEEDBACK_READER_H
#define PLUMO_TESTS_RECEIVER_TRANSPORT_FEEDBACK_READER_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plumo::gst {

// One message read back the way a sender reads it. Statuses: 'R' received
// with a small delta, 'L' received with a large or negative one, '.' lost.
struct TransportFeedback {
  uint16_t base = 0;
  std::string statuses;
  std::vector<int64_t> arrivals_us;  // of the received packets, in order
  uint8_t feedback_count = 0;
  std::vector<uint16_t> chunks;
};

inline uint16_t read16(const std::vector<uint8_t> &bytes, size_t at) {
  return static_cast<uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1));
}

inline TransportFeedback read_transport_feedback(const std::vector<uint8_t> &message) {
  EXPECT_EQ(message.at(0), 0x8F);
  EXPECT_EQ(message.at(1), 205);
  EXPECT_EQ((read16(message, 2) + 1u) * 4, message.size());
  EXPECT_EQ(message.size() % 4, 0u);
  TransportFeedback decoded;
  decoded.base = read16(message, 12);
  const size_t count = read16(message, 14);
  const int64_t reference = message.at(16) << 16 | message.at(17) << 8 | message.at(18);
  decoded.feedback_count = message.at(19);
  size_t at = 20;
  while (decoded.statuses.size() < count) {
    const uint16_t chunk = read16(message, at);
    at += 2;
    decoded.chunks.push_back(chunk);
    const char symbols[] = {'.', 'R', 'L', '?'};
    if ((chunk & 0x8000) == 0) {
      decoded.statuses.append(chunk & 0x1FFF, symbols[chunk >> 13 & 3]);
      continue;
    }
    const unsigned bits = (chunk & 0x4000) ? 2 : 1;
    for (unsigned symbol = 0; symbol < 14 / bits && decoded.statuses.size() < count; ++symbol) {
      decoded.statuses.push_back(symbols[chunk >> (14 - bits * (symbol + 1)) & ((1u << bits) - 1)]);
    }
  }
  int64_t time_us = reference * 64'000;
  for (char status : decoded.statuses) {
    if (status == 'R') {
      time_us += message.at(at++) * 250;
    } else if (status == 'L') {
      time_us += static_cast<int16_t>(read16(message, at)) * 250;
      at += 2;
    } else {
      continue;
    }
    decoded.arrivals_us.push_back(time_us);
  }
  EXPECT_LE(at, message.size());
  return decoded;
}

}  // namespace plumo::gst

#endif  // PLUMO_TESTS_RECEIVER_TRANSPORT_FEEDBACK_READER_H
