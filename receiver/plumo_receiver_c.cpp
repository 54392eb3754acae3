// The C interface over PlumoReceiver: each function turns its C arguments
// into one call on the receiver. A null handle is ignored, null texts count as
// empty. Failures of asynchronous steps are logged here or by the receiver;
// the host learns of results only through its callbacks.
#include "receiver/plumo_receiver_c.h"

#include <atomic>
#include <memory>
#include <string>

#include "receiver/ice_servers_json.h"
#include "receiver/log.h"
#include "receiver/platform/gtk/glib_main_queue.h"
#include "receiver/platform/gtk/plumo_video_layer.h"
#include "receiver/platform/gtk/window_attach.h"
#include "receiver/plumo_receiver.h"
#include "receiver/sdk/gst/session/gst_peer_connection_factory.h"
#include "receiver/teardown_worker.h"

// Forwards calls from a plain C host to one C++ receiver, which the heap-allocated handle keeps
// alive through a shared pointer. The host creates a handle, installs callbacks, asks for the
// offer, then feeds in the phone's answer and candidates; results come back through lambdas that
// hold the host's function pointer and `user_data`. All receivers share one main queue and one
// teardown worker. No lock guards the handle itself, so no other call may be using it when destroy
// deletes it.
struct plumo_receiver {
  std::shared_ptr<plumo::PlumoReceiver> receiver;
};

namespace {

// Building a std::string from a null pointer is undefined, so null is turned into "" first.
std::string text_or_empty(const char *text) { return text != nullptr ? text : ""; }

// Every receiver and its layer share the one queue, so that all their
// main-thread work keeps one first-in-first-out order.
const std::shared_ptr<plumo::MainQueue> &main_queue() {
  // Built on the first call, and C++ makes that initialisation thread-safe, so receivers created
  // on different threads still get the same queue.
  static const std::shared_ptr<plumo::MainQueue> queue = std::make_shared<plumo::GlibMainQueue>();
  return queue;
}

// Atomic because the host may set it on one thread while another creates a receiver. Its value is
// copied into each environment, so a later change leaves existing receivers as they are.
std::atomic<bool> gather_on_loopback{false};

plumo::PlumoReceiver::Environment desktop_environment() {
  // The values are matched to the members of Environment by position. The nullptr is `now`, which
  // selects the steady clock; reordering the struct means reordering this list.
  return plumo::PlumoReceiver::Environment{
      [] { return std::make_unique<plumo::gst::GstPeerConnectionFactory>(); }, main_queue(),
      [] { return std::make_shared<plumo::PlumoVideoLayer>(main_queue()); }, nullptr, gather_on_loopback,
      // Stopping a pipeline joins its threads: never on the host's (main) thread.
      [](std::function<void()> job) { plumo::TeardownWorker::instance().post(std::move(job)); }};
}

}  // namespace

extern "C" {

void plumo_receiver_set_gather_on_loopback(int32_t enabled) { gather_on_loopback = enabled != 0; }

plumo_receiver *plumo_receiver_create(const char *ice_servers_json) {
  const auto servers = plumo::parse_ice_servers_json(ice_servers_json);
  return new plumo_receiver{plumo::PlumoReceiver::create(servers, desktop_environment())};
}

void plumo_receiver_set_callbacks(plumo_receiver *handle, const plumo_receiver_callbacks *callbacks) {
  if (handle == nullptr || callbacks == nullptr) return;
  // Copied out so that the lambdas capture plain pointers and not the record, which the host may
  // free after this call.
  void *user_data = callbacks->user_data;
  if (auto callback = callbacks->on_local_description) {
    handle->receiver->set_on_local_description([callback, user_data](const std::string &sdp, const std::string &type) {
      callback(sdp.c_str(), type.c_str(), user_data);
    });
  }
  if (auto callback = callbacks->on_ice_candidate) {
    handle->receiver->set_on_ice_candidate(
        [callback, user_data](const std::string &candidate, const std::optional<std::string> &mid, int32_t index) {
          // The pointers borrow from the arguments and hold only until the callback returns. A
          // missing mid becomes "".
          callback(candidate.c_str(), mid ? mid->c_str() : "", index, user_data);
        });
  }
  if (auto callback = callbacks->on_connection_state) {
    handle->receiver->set_on_connection_state_change(
        [callback, user_data](const std::string &state) { callback(state.c_str(), user_data); });
  }
  if (auto callback = callbacks->on_track) {
    handle->receiver->set_on_track(
        [callback, user_data](const std::string &kind) { callback(kind.c_str(), user_data); });
  }
}

void plumo_receiver_create_offer(plumo_receiver *handle) {
  if (handle != nullptr) handle->receiver->create_offer();
}

void plumo_receiver_set_remote_description(plumo_receiver *handle, const char *sdp, const char *type) {
  if (handle == nullptr) return;
  // The completion captures nothing, so it can still run after the handle is deleted.
  handle->receiver->set_remote_description(
      text_or_empty(sdp), text_or_empty(type), [](const plumo::sdk::MaybeError &error) {
        if (error) {
          plumo::log_line("[plumo_receiver_c] setRemoteDescription failed: %s", error->description.c_str());
        }
      });
}

void plumo_receiver_add_ice_candidate(plumo_receiver *handle, const char *candidate, const char *mid,
                                      int32_t mline_index) {
  if (handle == nullptr) return;
  std::optional<std::string> sdp_mid;
  // The null test must precede the dereference. Null and "" both leave the mid unset, while "0" is
  // passed on as "0".
  if (mid != nullptr && *mid != '\0') sdp_mid = mid;
  handle->receiver->add_ice_candidate(
      text_or_empty(candidate), sdp_mid, mline_index, [](const plumo::sdk::MaybeError &error) {
        if (error) {
          plumo::log_line("[plumo_receiver_c] addIceCandidate failed: %s", error->description.c_str());
        }
      });
}

void plumo_receiver_attach_to_window(plumo_receiver *handle, void *window) {
  if (handle == nullptr || window == nullptr) return;
  // Without a stage nothing is attached, and the receiver stays as it was.
  if (auto stage = plumo::prepare_window_for_video(GTK_WINDOW(window), *main_queue())) {
    handle->receiver->attach_to_stage(std::move(stage));
  }
}

void plumo_receiver_set_rotation(plumo_receiver *handle, int32_t degrees) {
  if (handle != nullptr) handle->receiver->set_rotation(degrees);
}

void plumo_receiver_set_frame(plumo_receiver *handle, double x, double y, double width, double height) {
  if (handle != nullptr) handle->receiver->set_frame(plumo::VideoRect{x, y, width, height});
}

void plumo_receiver_clear_frame(plumo_receiver *handle) {
  if (handle != nullptr) handle->receiver->clear_frame();
}

void plumo_receiver_read_statistics(plumo_receiver *handle, plumo_receiver_statistics_callback on_statistics,
                                    void *user_data) {
  if (handle == nullptr || on_statistics == nullptr) return;
  // `user_data` must stay valid until the callback has run, which may be after this function
  // returns.
  handle->receiver->read_statistics(
      [on_statistics, user_data](const std::string &json) { on_statistics(json.c_str(), user_data); });
}

void plumo_receiver_destroy(plumo_receiver *handle) {
  if (handle == nullptr) return;
  // Destroy comes first because it needs the handle's reference and ends the callbacks. The delete
  // then drops only that reference, and the pointer is dangling from here on.
  handle->receiver->destroy();
  delete handle;
}

// Blocks the caller until the shared worker is idle, so it covers all receivers and needs no
// handle.
void plumo_receiver_wait_for_teardowns(void) { plumo::TeardownWorker::instance().wait_until_idle(); }

}  // extern "C"
