/*
 * Gives each test a dispatcher on a fresh registry and a reset fake library, then sends commands
 * through it by name; registry and commands write to the same log.
 */
#include "tests/host/receivers/receiver_test_support.h"

#include "host/receivers/receiver_commands.h"
#include "tests/host/receivers/fake_receiver.h"

namespace plumo::testing {

ReceiverCommandsFixture::ReceiverCommandsFixture() {
  fake_receiver::reset();
  add_receiver_commands(dispatcher, std::make_shared<ReceiverRegistry>(events, log.sink()), log.sink());
}

CommandResult ReceiverCommandsFixture::invoke(const std::string& name, nlohmann::json args, NativeWindow window) {
  return dispatcher.dispatch(CommandRequest{name, std::move(args), window});
}

}  // namespace plumo::testing
