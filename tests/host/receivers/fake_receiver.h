// A test double of the native receiver library: the eleven plumo_receiver_*
// functions, recording each call as a line ("create_offer #1"), and handles
// that name receivers by serial number (#1, #2, ...). Tests can make creation
// fail or throw, and fire a receiver's installed callbacks from any thread the
// way the real one does: the callback record is read under the receiver's
// lock and called outside it, so a call can still be under way after destroy.
#pragma once

#include <string>
#include <vector>

#include "receiver/plumo_receiver_c.h"

namespace fake_receiver {

// Forgets every receiver and recorded call.
void reset();
std::vector<std::string> calls();

// The next plumo_receiver_create returns null / throws std::runtime_error.
void fail_next_create();
void throw_on_next_create();

// The serial number of the receiver created last (0 when none).
int last_serial();

// The receiver's callback record as installed now; all null after destroy.
plumo_receiver_callbacks callbacks_of(int serial);

}  // namespace fake_receiver
