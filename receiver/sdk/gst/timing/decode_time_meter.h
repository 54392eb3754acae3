// Measures how long the video decoder takes per frame, for the statistics
// (the W3C totalDecodeTime): a probe on the decoder's input notes when each
// encoded frame went in, one on its output finds that time again by the
// frame's timestamp, which decoders carry through. Frames the decoder drops
// or merges never come out and are forgotten once enough newer ones went in.
//
// Thread-safe: the decoder's input and output may run on different threads,
// the statistics read from a third.
#ifndef PLUMO_RECEIVER_SDK_GST_TIMING_DECODE_TIME_METER_H
#define PLUMO_RECEIVER_SDK_GST_TIMING_DECODE_TIME_METER_H

#include <gst/gst.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

namespace plumo::gst {

class DecodeTimeMeter {
 public:
  struct Totals {
    double decode_seconds = 0;  // summed over the frames timed
    uint64_t frames = 0;        // frames that came out and were timed
  };

  // Watches `decoder`'s "sink" and "src" pads; the probes keep the meter
  // alive for as long as they may run.
  static std::shared_ptr<DecodeTimeMeter> watch(GstElement *decoder);

  void frame_in(int64_t timestamp_ns, int64_t now_ns);
  void frame_out(int64_t timestamp_ns, int64_t now_ns);
  Totals totals() const;

 private:
  static constexpr size_t kRememberedFrames = 32;

  mutable std::mutex mutex_;
  std::deque<std::pair<int64_t, int64_t>> waiting_;  // (timestamp, went in at), oldest first; guarded
  Totals totals_;                                    // guarded by mutex_
};

}  // namespace plumo::gst

#endif  // PLUMO_RECEIVER_SDK_GST_TIMING_DECODE_TIME_METER_H
