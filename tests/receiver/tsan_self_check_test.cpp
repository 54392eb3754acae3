// Shows that the ThreadSanitizer suppressions the receiver tests run with
// still let races in our own code through when they happen on a thread that
// GLib started (as every GStreamer streaming thread is). The test runs this
// same program again with one deliberate race and reads the sanitizer's
// report; it only means something in the thread-sanitizer tree, the only
// tree that builds it.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr const char* kRaceArgument = "--race-on=";
const char* program_path = nullptr;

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

// Runs this program with the race on that kind of thread; returns its standard error.
std::string report_of_race_on(const std::string& kind) {
  const std::string command = std::string(program_path) + " " + kRaceArgument + kind + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

TEST(TsanSuppressions, ARaceInOurCodeIsReportedOnEveryKindOfThread) {
  for (const std::string kind : {"std", "glib"}) {
    SCOPED_TRACE(kind + " thread");
    const std::string report = report_of_race_on(kind);
    EXPECT_NE(report.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << report;
    EXPECT_NE(report.find("racing_write_in_our_code"), std::string::npos) << report;
  }
}

}  // namespace

int main(int argc, char** argv) {
  program_path = argv[0];
  if (argc == 2 && std::string(argv[1]).starts_with(kRaceArgument)) {
    const std::string kind = std::string(argv[1]).substr(std::string(kRaceArgument).size());
    return kind == "glib" ? race_on_glib_thread() : race_on_std_thread();
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
