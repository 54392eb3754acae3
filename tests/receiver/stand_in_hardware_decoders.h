// Hardware video decoders for tests on a machine without any: elements
// registered in the process's real GStreamer registry under the names and
// with the classification, caps and rank that real ones have ("vah264dec",
// "v4l2slh264dec", ...). One kind fails to open, as a decoder does whose
// device or driver is missing or busy; the other opens, and then refuses the
// stream: at the caps when they fall outside what it takes (a driver without
// the stream's profile), else at its first frame (with an error message and a
// not-negotiated flow, as a driver does that finds out only there).
// While they are registered, the machine's own hardware
// decoders are out of the registry, so that a test sees only the ones it
// names, on any machine.
#ifndef PLUMO_TESTS_RECEIVER_STAND_IN_HARDWARE_DECODERS_H
#define PLUMO_TESTS_RECEIVER_STAND_IN_HARDWARE_DECODERS_H

#include <gst/gst.h>

#include <string>
#include <vector>

namespace plumo::testing {

struct StandInDecoder {
  std::string name;        // "vah264dec"
  std::string coded_caps;  // what it takes: "video/x-h264", "video/x-h264,profile=high"
  bool opens = false;      // and then refuses the stream
  int rank = GST_RANK_PRIMARY + 1;
};

class StandInHardwareDecoders {
 public:
  explicit StandInHardwareDecoders(const std::vector<StandInDecoder> &decoders);
  ~StandInHardwareDecoders();
  StandInHardwareDecoders(const StandInHardwareDecoders &) = delete;
  StandInHardwareDecoders &operator=(const StandInHardwareDecoders &) = delete;

 private:
  std::vector<std::string> registered_;
  GList *machine_decoders_ = nullptr;  // taken out of the registry meanwhile
};

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_STAND_IN_HARDWARE_DECODERS_H
