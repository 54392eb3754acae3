/*
 * Turns a receiver's C callbacks into log lines and page events. Each callback copies its C
 * strings into UTF-8 text, looks up its context by the token in user_data, and stops quietly if
 * the token has been forgotten. The payload then goes through send, which builds the event name
 * from the role and the kind. No state is kept here between callbacks.
 */
#include "host/receivers/receiver_event_relay.h"

#include "host/commands/log_text.h"
#include "host/commands/utf8_text.h"
#include "host/events/event_name.h"

namespace plumo {

namespace {

using nlohmann::ordered_json;

// Candidates are long; their log line keeps the first 80 bytes.
constexpr std::size_t kLoggedCandidateBytes = 80;

// The caller must keep the returned pointer until it has finished: that reference keeps the
// context alive if the token is forgotten meanwhile.
std::shared_ptr<const ReceiverCallbackContext> context_of(void* user_data) {
  return ReceiverContextTable::instance().find(ReceiverContextTable::from_user_data(user_data));
}

void log(const ReceiverCallbackContext& context, const std::string& text) {
  context.log("[webrtc:" + log_safe_text(context.role) + "] " + text);
}

void send(const ReceiverCallbackContext& context, const char* kind, const ordered_json& payload) {
  std::string name = receiver_event_name(context.role, kind);
  // A role may be any text, so the name built from it may not be a valid event name. Such an event
  // is dropped without a log line.
  if (!is_valid_event_name(name)) return;
  context.events->emit(name, payload);
}

void on_local_description(const char* sdp, const char* type, void* user_data) {
  std::string sdp_text = utf8_with_replacement(sdp), type_text = utf8_with_replacement(type);
  auto context = context_of(user_data);
  if (!context) return;
  log(*context, "on_local_description, type=" + type_text);
  send(*context, "local-description", ordered_json{{"sdp", sdp_text}, {"sdp_type", type_text}});
}

void on_ice_candidate(const char* candidate, const char* mid, int32_t mline_index, void* user_data) {
  std::string candidate_text = utf8_with_replacement(candidate), mid_text = utf8_with_replacement(mid);
  auto context = context_of(user_data);
  if (!context) return;
  // Only the log line is shortened; the event below carries the whole candidate.
  log(*context, "ICE candidate: mid=" + mid_text + " index=" + std::to_string(mline_index) +
                    " candidate=" + std::string(utf8_prefix(candidate_text, kLoggedCandidateBytes)));
  send(*context, "ice-candidate",
       ordered_json{{"candidate", candidate_text}, {"sdp_mid", mid_text}, {"sdp_mline_index", mline_index}});
}

void on_connection_state(const char* state, void* user_data) {
  std::string state_text = utf8_with_replacement(state);
  auto context = context_of(user_data);
  if (!context) return;
  log(*context, "on_connection_state: " + state_text);
  send(*context, "connection-state", ordered_json{{"state", state_text}});
}

void on_track(const char* kind, void* user_data) {
  std::string kind_text = utf8_with_replacement(kind);
  auto context = context_of(user_data);
  if (!context) return;
  send(*context, "track", ordered_json{{"kind", kind_text}});
}

}  // namespace

plumo_receiver_callbacks relay_callbacks(ReceiverContextTable::Token token) {
  // The record is filled by position, so this order must match the fields of
  // plumo_receiver_callbacks, with the user data last.
  return plumo_receiver_callbacks{on_local_description, on_ice_candidate, on_connection_state, on_track,
                                  ReceiverContextTable::as_user_data(token)};
}

}  // namespace plumo
