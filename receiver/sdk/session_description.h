// Offer/answer and ICE candidate values exchanged with the WebRTC stack, and
// the error type its completions report.
#ifndef PLUMO_RECEIVER_SDK_SESSION_DESCRIPTION_H
#define PLUMO_RECEIVER_SDK_SESSION_DESCRIPTION_H

#include <cstdint>
#include <optional>
#include <string>

namespace plumo::sdk {

enum class SdpType { kOffer, kProvisionalAnswer, kAnswer };

struct SessionDescription {
  SdpType type;
  std::string sdp;
};

struct IceCandidate {
  std::string sdp;                 // "candidate:..." line without "a="
  std::optional<std::string> mid;  // absent when the candidate names none
  int32_t mline_index = 0;
};

// A failed asynchronous step: where it came from, a code and a readable text.
struct Error {
  std::string domain;
  int code = 0;
  std::string description;
};

// Completion result of a step that yields nothing on success.
using MaybeError = std::optional<Error>;

}  // namespace plumo::sdk

#endif  // PLUMO_RECEIVER_SDK_SESSION_DESCRIPTION_H
