// Keeps the sender from making key frames back to back. Every key-frame
// request for a stream, from whatever asks (the media watchdog, the latency
// guard, the depayloader on a lost packet, a decoder that fell back), passes
// the video pad that webrtcbin hands us, as an upstream force-key-unit event
// on its way to the RTP session, which turns it into a PLI or FIR. A burst of
// loss makes several of them ask within a few milliseconds of one another,
// and each request answered costs a key frame several times the size of an
// ordinary one, on a link that is already struggling. The limiter lets a
// request through only when the last one let through is at least a minimum
// interval old. One that comes sooner is held back, and all held back
// together go as one request once the interval has passed, with the next
// packet: never lost, as a request that went out into a blackout would
// otherwise make the first one after it. Each request held back is logged,
// with the count so far.
//
// KeyFrameRequestLimiter is thread-safe: requests come from streaming
// threads and from the main loop.
#ifndef PLUMO_RECEIVER_SDK_GST_FEEDBACK_KEY_FRAME_REQUEST_LIMITER_H
#define PLUMO_RECEIVER_SDK_GST_FEEDBACK_KEY_FRAME_REQUEST_LIMITER_H

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace plumo::gst {

class KeyFrameRequestLimiter {
 public:
  // A requested key frame of a 720p cast (50-100 KB at the 3-5 Mbit/s a phone
  // sends on Wi-Fi) takes 100-250 ms to send, and comes a round trip and an
  // encode after the request: about 400 ms in all. That is also above the
  // 300 ms a browser's encoder keeps between the key frames it is asked for,
  // so that each request let through is one the phone answers.
  static constexpr int64_t kMinIntervalNs = 400'000'000;

  struct Decision {
    bool send;
    int64_t since_last_sent_ns;  // INT64_MAX before the first one sent
    uint64_t held_back_so_far;
  };

  explicit KeyFrameRequestLimiter(int64_t min_interval_ns = kMinIntervalNs) : min_interval_ns_(min_interval_ns) {}

  // For a request at now_ns (a monotonic clock).
  Decision on_request(int64_t now_ns);

  // For a packet at now_ns: whether the requests held back are due, in which
  // case the caller sends one request (which on_request then lets through).
  bool held_back_due(int64_t now_ns);

 private:
  const int64_t min_interval_ns_;
  std::mutex mutex_;
  std::optional<int64_t> last_sent_ns_;
  bool holding_ = false;
  uint64_t held_back_ = 0;
};

// Passes the upstream force-key-unit events that reach `pad` (webrtcbin's
// video source pad) through `limiter`, and sends the requests it held back
// with the packets that leave the pad.
void limit_key_frame_requests(GstPad *pad, std::shared_ptr<KeyFrameRequestLimiter> limiter);

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_FEEDBACK_KEY_FRAME_REQUEST_LIMITER_H
