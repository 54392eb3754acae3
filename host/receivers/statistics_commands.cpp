/*
 * Serves the figures for the statistics panel. A read starts in drive, which hands the receiver a
 * heap-allocated PendingRead holding the deferred answer. The receiver's callback parses the
 * figures and queues the answer on GLib's default main context. The other command returns a flag
 * fixed at registration.
 */
#include "host/receivers/statistics_commands.h"

#include <glib.h>

#include "host/commands/command_registration.h"
#include "host/commands/text_limits.h"

namespace plumo {

namespace {

// Answers one read on the main thread with the figures the receiver gave.
struct PendingRead {
  CommandAnswer answer;
  nlohmann::json figures;

  static void on_statistics(const char* json, void* data) {
    auto* read = static_cast<PendingRead*>(data);
    // Parsing without exceptions marks malformed text as discarded, which is then answered as JSON
    // null.
    read->figures = nlohmann::json::parse(json, nullptr, false);
    if (read->figures.is_discarded()) read->figures = nullptr;
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer pending) -> gboolean {
          auto* done = static_cast<PendingRead*>(pending);
          done->answer(CommandResult::success(std::move(done->figures)));
          return G_SOURCE_REMOVE;
        },
        read, [](gpointer pending) { delete static_cast<PendingRead*>(pending); });
  }
};

}  // namespace

void add_statistics_commands(CommandDispatcher& dispatcher, std::shared_ptr<ReceiverRegistry> registry,
                             bool panel_at_start) {
  add_deferred_command(dispatcher, "read_receiver_statistics",
                       [registry](const ArgumentReader& args, const CommandRequest&, CommandAnswer answer) {
                         const std::string role = args.text("role", kRoleMaxBytes);
                         // If the role has no receiver, drive throws before the read is allocated,
                         // so answer has not been moved from.
                         registry->drive(role, [&answer](plumo_receiver* receiver) {
                           plumo_receiver_read_statistics(receiver, PendingRead::on_statistics,
                                                          new PendingRead{std::move(answer), nullptr});
                         });
                       });
  add_command(dispatcher, "statistics_panel_at_start",
              [panel_at_start](const ArgumentReader&, const CommandRequest&) { return panel_at_start; });
}

}  // namespace plumo
