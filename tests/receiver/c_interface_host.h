// The host's side of a receiver driven through the C interface, for runs on
// the real stack: the context its callbacks fill (freed right after destroy,
// as the host frees it), a GStreamer phone answering its offer on loopback,
// and its statistics read back as the on-screen panel reads them.
#ifndef PLUMO_TESTS_RECEIVER_C_INTERFACE_HOST_H
#define PLUMO_TESTS_RECEIVER_C_INTERFACE_HOST_H

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "loopback_sender.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo::testing {

// What the receiver's callbacks record; they run on its threads.
struct ReceiverCallbackContext {
  std::mutex mutex;
  std::string offer;  // guarded by mutex
  std::atomic<int> candidates = 0;
  std::atomic<int> states = 0;
  std::atomic<bool> connected = false;
};

plumo_receiver_callbacks callbacks_for(ReceiverCallbackContext *context);

// The receiver's offer, waited for up to a minute; empty if none came.
std::string wait_for_offer(ReceiverCallbackContext &context);

// A phone that answers `offer` and trickles its candidates to `receiver`.
// The sender calls into the receiver, so it goes before the receiver does.
std::unique_ptr<LoopbackSender> answer_with_sender(plumo_receiver *receiver, const std::string &offer,
                                                   SentVideoCodec codec, const SentPicture &picture = {});

// Main thread (pumps the main context meanwhile): the receiver's statistics
// object, or nothing when no reply came within `limit` or it was not an
// object. The reply's holder is owned by the callback, so a reply after the
// limit lands in memory that still exists.
std::optional<nlohmann::json> read_statistics(plumo_receiver *receiver,
                                              std::chrono::steady_clock::duration limit = std::chrono::seconds(10));

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_C_INTERFACE_HOST_H
