// Feeds the phone's texts, as the C interface receives them, through the
// conversions on their way to webrtcbin: the description to GStreamer's SDP
// parser and the candidate to the line webrtcbin takes. The input's first
// line is the description's type ("offer", "pranswer", anything else counts
// as an answer, as the receiver reads it); the rest is both the SDP text and
// the candidate text. Properties: a parsed description converts back with its
// type and a text that parses again; a candidate line always starts
// "candidate:" and is the text itself, less an "a=" in front.
#include <gst/gst.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "receiver/sdk/gst/session/session_description_conversion.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using plumo::sdk::SdpType;

SdpType type_from_text(std::string_view type) {
  if (type == "offer") return SdpType::kOffer;
  if (type == "pranswer") return SdpType::kProvisionalAnswer;
  return SdpType::kAnswer;
}

void check_description(SdpType type, const std::string &sdp) {
  GstWebRTCSessionDescription *parsed = plumo::gst::to_gst_description({type, sdp});
  if (parsed == nullptr) return;
  const auto converted = plumo::gst::from_gst_description(parsed);
  gst_webrtc_session_description_free(parsed);
  FUZZ_CHECK(converted.has_value());
  FUZZ_CHECK(converted->type == type);
  GstWebRTCSessionDescription *reparsed = plumo::gst::to_gst_description(*converted);
  FUZZ_CHECK(reparsed != nullptr);
  gst_webrtc_session_description_free(reparsed);
}

void check_candidate(const std::string &text) {
  const auto line = plumo::gst::candidate_line(text);
  if (!line) return;
  FUZZ_CHECK(line->starts_with("candidate:") && line->size() > std::strlen("candidate:"));
  FUZZ_CHECK(text == *line || text == "a=" + *line);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  gst_init(nullptr, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The C interface takes NUL-terminated texts: the input ends at its first NUL.
  const std::string input(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
  const auto line_end = input.find('\n');
  const std::string type = input.substr(0, line_end);
  const std::string rest = line_end == std::string::npos ? std::string() : input.substr(line_end + 1);
  check_description(type_from_text(type), rest);
  check_candidate(rest);
  return 0;
}
