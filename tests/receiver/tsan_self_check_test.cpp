// Shows that the ThreadSanitizer suppressions the receiver tests run with
// still let races in our own code through when they happen on a thread that
// GLib started (as every GStreamer streaming thread is). The test runs this
// same program again with one deliberate race and reads the sanitizer's
// report; it only means something in the thread-sanitizer tree, the only
// tree that builds it.
#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "sanitizer_self_check.h"

namespace {

int shared_counter = 0;  // written by two threads without a lock, on purpose

__attribute__((noinline)) void racing_write_in_our_code() { shared_counter = shared_counter + 1; }

int race_on_glib_thread() {
  GThread* thread = g_thread_new(
      "race",
      [](gpointer) -> gpointer {
        racing_write_in_our_code();
        return nullptr;
      },
      nullptr);
  racing_write_in_our_code();
  g_thread_join(thread);
  return 0;
}

int race_on_std_thread() {
  std::thread thread(racing_write_in_our_code);
  racing_write_in_our_code();
  thread.join();
  return 0;
}

TEST(TsanSuppressions, ARaceInOurCodeIsReportedOnEveryKindOfThread) {
  for (const std::string kind : {"std", "glib"}) {
    SCOPED_TRACE(kind + " thread");
    const std::string report = plumo::testing::self_check_output(kind);
    EXPECT_NE(report.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << report;
    EXPECT_NE(report.find("racing_write_in_our_code"), std::string::npos) << report;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The mode names the kind of thread the race runs on.
  return plumo::testing::self_check_main(argc, argv, [](const std::string& kind) {
    return kind == "glib" ? race_on_glib_thread() : race_on_std_thread();
  });
}
