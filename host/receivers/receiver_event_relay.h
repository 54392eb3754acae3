// Passes a receiver's four callbacks on to the page as host events
// "native-webrtc:{role}:{kind}" with JSON payloads, and prints the
// diagnostic lines of three of them. Runs on the receiver's threads, several
// at once; it only reads its context, so it needs no lock of its own.
#pragma once

#include "host/receivers/receiver_callback_context.h"
#include "receiver/plumo_receiver_c.h"

namespace plumo {

// The callback record that sends one receiver's events through the context
// registered under the token.
plumo_receiver_callbacks relay_callbacks(ReceiverContextTable::Token token);

}  // namespace plumo
