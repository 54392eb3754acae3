// Entry point of the tests that need a display: GTK is initialised once, after
// Google Test has taken its own flags (listing the tests needs no display).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  if (!gtk_init_check()) {
    fprintf(stderr, "no display: run these tests under Xvfb\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
