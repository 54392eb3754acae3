// What the sanitizer self-checks share: the test program runs itself again
// with one deliberate fault (a race, a leak) chosen by a mode argument, and
// the test reads what that run printed, the sanitizer's report included.
#ifndef PLUMO_TESTS_RECEIVER_SANITIZER_SELF_CHECK_H
#define PLUMO_TESTS_RECEIVER_SANITIZER_SELF_CHECK_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace plumo::testing {

constexpr const char *kSelfCheckModeArgument = "--mode=";

// This program's path, set by self_check_main.
inline std::string &self_check_program() {
  static std::string path;
  return path;
}

// Runs this program in `mode`; returns its standard output and error.
inline std::string self_check_output(const std::string &mode) {
  const std::string command = self_check_program() + " " + kSelfCheckModeArgument + mode + " 2>&1";
  std::FILE *pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

// The program's main: given a mode, runs `run_mode` on it and exits with
// its status; otherwise runs the tests.
inline int self_check_main(int argc, char **argv, const std::function<int(const std::string &mode)> &run_mode) {
  self_check_program() = argv[0];
  if (argc == 2 && std::string(argv[1]).starts_with(kSelfCheckModeArgument)) {
    return run_mode(std::string(argv[1]).substr(std::string(kSelfCheckModeArgument).size()));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace plumo::testing

#endif  // PLUMO_TESTS_RECEIVER_SANITIZER_SELF_CHECK_H
