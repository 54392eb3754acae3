/*
 * Applies input lines one at a time on the thread that runs the default main loop, while a lock
 * lets other threads write output. End of input and both signals quit that same loop.
 */
#include "json_lines.h"

#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <iostream>
#include <mutex>

namespace plumo::bench {
namespace {

// Borrowed pointers on RunOnInputLines' stack, valid only until it returns.
struct Input {
  const char* program;
  const std::function<void(const nlohmann::json&)>* apply;
  GMainLoop* loop;
};

std::mutex output_mutex;

gboolean OnInput(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* input = static_cast<Input*>(data);
  gchar* line = nullptr;
  // Read errors end the run just as end of input does.
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    g_main_loop_quit(input->loop);
    return G_SOURCE_REMOVE;
  }
  // Exceptions must not unwind through GLib's C frames; catching here also lets the line be freed.
  try {
    (*input->apply)(nlohmann::json::parse(line));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: bad message: %s\n", input->program, error.what());
  }
  g_free(line);
  return G_SOURCE_CONTINUE;
}

gboolean OnStop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

void EmitLine(const nlohmann::json& message) {
  std::lock_guard lock(output_mutex);
  // endl flushes, so a reader on a pipe gets each line at once.
  std::cout << message.dump() << std::endl;
}

void RunOnInputLines(const char* program, const std::function<void(const nlohmann::json&)>& apply) {
  Input input{program, &apply, g_main_loop_new(nullptr, FALSE)};
  GIOChannel* channel = g_io_channel_unix_new(0);
  const guint watch = g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), OnInput, &input);
  const guint term = g_unix_signal_add(SIGTERM, OnStop, input.loop);
  const guint interrupt = g_unix_signal_add(SIGINT, OnStop, input.loop);
  g_main_loop_run(input.loop);
  // A source whose callback returned G_SOURCE_REMOVE is already gone, so each id is looked up
  // first.
  for (const guint source : {watch, term, interrupt}) {
    if (GSource* found = g_main_context_find_source_by_id(nullptr, source)) g_source_destroy(found);
  }
  g_io_channel_unref(channel);
  g_main_loop_unref(input.loop);
}

}  // namespace plumo::bench
