/*
 * Registers the page's receiver commands with the dispatcher. Each handler reads its arguments
 * into local values, then passes them to the registry, which finds the role's receiver and runs
 * the matching C call under its lock. The handlers hold their own copies of the registry pointer
 * and the log sink, so both live as long as the handlers do. A null result means the command was
 * carried out and has no value to return.
 */
#include "host/receivers/receiver_commands.h"

#include "host/commands/c_text.h"
#include "host/commands/command_error.h"
#include "host/commands/command_registration.h"
#include "host/commands/log_text.h"
#include "host/commands/number_text.h"
#include "host/commands/text_limits.h"
#include "host/commands/utf8_text.h"

namespace plumo {

namespace {

// The ICE servers text can be long; its log line keeps the first 200 bytes.
constexpr std::size_t kLoggedIceServersBytes = 200;

}  // namespace

void add_receiver_commands(CommandDispatcher& dispatcher, std::shared_ptr<ReceiverRegistry> registry, LineSink log) {
  // The role is free text from the page, so it goes through log_safe_text before it is put inside
  // the line's prefix.
  auto role_log = [log](const std::string& role, const std::string& text) {
    log("[webrtc:" + log_safe_text(role) + "] " + text);
  };

  add_command(dispatcher, "create_peer_connection", [=](const ArgumentReader& args, const CommandRequest&) {
    std::string role = args.text("role", kRoleMaxBytes),
                ice_servers = args.text("iceServersJson", kIceServersJsonMaxBytes);
    // The text is cut before it is made log-safe, so the 200 bytes count the page's own text. The
    // registry still gets all of it.
    role_log(role, "create_peer_connection called, ice_servers=" +
                       log_safe_text(utf8_prefix(ice_servers, kLoggedIceServersBytes)));
    registry->create(role, ice_servers);
    return nullptr;
  });

  add_command(dispatcher, "create_offer", [=](const ArgumentReader& args, const CommandRequest&) {
    std::string role = args.text("role", kRoleMaxBytes);
    // Logged before the registry is asked, so the line appears even when the role has no receiver
    // and the command fails.
    role_log(role, "create_offer called");
    registry->drive(role, [](plumo_receiver* receiver) { plumo_receiver_create_offer(receiver); });
    return nullptr;
  });

  add_command(dispatcher, "set_remote_description", [=](const ArgumentReader& args, const CommandRequest&) {
    std::string role = args.text("role", kRoleMaxBytes), sdp = args.text("sdp", kSdpMaxBytes),
                sdp_type = args.text("sdpType", kSdpTypeMaxBytes);
    // The texts are checked inside the call, so a role without a receiver is reported ahead of a
    // text that cannot be passed as a C string. Capturing by reference is enough because drive
    // runs the call before it returns.
    registry->drive(role, [&](plumo_receiver* receiver) {
      const char* sdp_c = checked_c_text(sdp).c_str();
      const char* sdp_type_c = checked_c_text(sdp_type).c_str();
      plumo_receiver_set_remote_description(receiver, sdp_c, sdp_type_c);
    });
    return nullptr;
  });

  add_command(dispatcher, "add_ice_candidate", [=](const ArgumentReader& args, const CommandRequest&) {
    std::string role = args.text("role", kRoleMaxBytes), candidate = args.text("candidate", kCandidateMaxBytes),
                mid = args.text("sdpMid", kSdpMidMaxBytes);
    int32_t mline_index = args.int32("sdpMlineIndex");
    // Both texts are checked before the C call, so a bad sdpMid means the candidate is not added
    // at all.
    registry->drive(role, [&](plumo_receiver* receiver) {
      const char* candidate_c = checked_c_text(candidate).c_str();
      const char* mid_c = checked_c_text(mid).c_str();
      plumo_receiver_add_ice_candidate(receiver, candidate_c, mid_c, mline_index);
    });
    return nullptr;
  });

  add_command(dispatcher, "attach_video_layer", [=](const ArgumentReader& args, const CommandRequest& request) {
    std::string role = args.text("role", kRoleMaxBytes);
    // The window comes with the request, not from the arguments. Its absence is reported before
    // the role is looked up.
    if (request.window == nullptr) throw CommandError("current webview is not a WebviewWindow");
    registry->drive(role, [&](plumo_receiver* receiver) { plumo_receiver_attach_to_window(receiver, request.window); });
    return nullptr;
  });

  add_command(dispatcher, "set_video_rotation", [=](const ArgumentReader& args, const CommandRequest&) {
    std::string role = args.text("role", kRoleMaxBytes);
    int32_t degrees = args.int32("degrees");
    registry->drive(role, [&](plumo_receiver* receiver) { plumo_receiver_set_rotation(receiver, degrees); });
    return nullptr;
  });

  add_command(dispatcher, "set_video_frame", [=](const ArgumentReader& args, const CommandRequest&) {
    std::string role = args.text("role", kRoleMaxBytes);
    // Separate declarators are evaluated from left to right, so x is read before y, y before w and
    // w before h. Put into one call's argument list, their order would be unspecified, and so
    // would the error reported when two are bad.
    double x = args.number("x"), y = args.number("y"), w = args.number("w"), h = args.number("h");
    role_log(role, "set_video_frame x=" + decimal_text(x) + " y=" + decimal_text(y) + " w=" + decimal_text(w) +
                       " h=" + decimal_text(h));
    registry->drive(role, [&](plumo_receiver* receiver) { plumo_receiver_set_frame(receiver, x, y, w, h); });
    return nullptr;
  });

  add_command(dispatcher, "clear_video_frame", [=](const ArgumentReader& args, const CommandRequest&) {
    std::string role = args.text("role", kRoleMaxBytes);
    registry->drive(role, [](plumo_receiver* receiver) { plumo_receiver_clear_frame(receiver); });
    return nullptr;
  });

  add_command(dispatcher, "destroy_peer_connection", [=](const ArgumentReader& args, const CommandRequest&) {
    // A role without a receiver also succeeds, so the page may repeat this command.
    registry->destroy(args.text("role", kRoleMaxBytes));
    return nullptr;
  });
}

}  // namespace plumo
