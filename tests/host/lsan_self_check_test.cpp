// Shows that the LeakSanitizer suppressions the sanitizer trees run with
// still report what our own code forgets to free when JavaScriptCore
// allocated it (a string from jsc_value_to_string), and that a context used
// and released as it should be leaves nothing to report. The test runs this
// same program again, with and without the deliberate leak, and reads the
// sanitizer's report; it only means something in the address-sanitizer tree,
// the only tree that builds it.
#include <glib.h>
#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/receiver/sanitizer_self_check.h"

namespace {

__attribute__((noinline)) void forget_a_string_in_our_code(JSCContext* context) {
  JSCValue* value = jsc_context_evaluate(context, "'forgotten by our code'", -1);
  char* text = jsc_value_to_string(value);
  std::printf("made %zu characters\n", std::strlen(text));  // and never freed, on purpose
  g_object_unref(value);
}

__attribute__((noinline)) void free_a_string_in_our_code(JSCContext* context) {
  JSCValue* value = jsc_context_evaluate(context, "'freed by our code'", -1);
  char* text = jsc_value_to_string(value);
  std::printf("made %zu characters\n", std::strlen(text));
  g_free(text);
  g_object_unref(value);
}

// A context with some script run in it, as a page's bridge uses one.
int run_script(bool forget) {
  JSCContext* context = jsc_context_new();
  JSCValue* object = jsc_context_evaluate(context, "({ list: [1, 2, 3].map((n) => 'item ' + n) })", -1);
  (forget ? forget_a_string_in_our_code : free_a_string_in_our_code)(context);
  g_object_unref(object);
  g_object_unref(context);
  return 0;
}

TEST(LsanSuppressions, AJavaScriptCoreStringOurCodeForgetsIsReportedAndNothingElse) {
  const std::string forgotten = plumo::testing::self_check_output("forget");
  EXPECT_NE(forgotten.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << forgotten;
  EXPECT_NE(forgotten.find("jsc_value_to_string"), std::string::npos) << forgotten;
  EXPECT_NE(forgotten.find("forget_a_string_in_our_code"), std::string::npos) << forgotten;

  const std::string freed = plumo::testing::self_check_output("free");
  EXPECT_NE(freed.find("made 17 characters"), std::string::npos) << freed;
  EXPECT_EQ(freed.find("LeakSanitizer"), std::string::npos) << freed;
}

}  // namespace

int main(int argc, char** argv) {
  return plumo::testing::self_check_main(argc, argv,
                                         [](const std::string& mode) { return run_script(mode == "forget"); });
}
