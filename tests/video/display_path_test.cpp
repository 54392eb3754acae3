// The run-time choice between the OpenGL and the direct display path: software
// or missing OpenGL on X11 with shared memory goes direct, a GPU keeps OpenGL,
// and the environment's switch wins where the display allows it.
#include "receiver/platform/gtk/display_path.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

struct PathCase {
  const char *forced;
  bool x11_with_shm;
  const char *renderer;
  DisplayPath expected;
  const char *reason;
};

TEST(DisplayPathChoice, SoftwareOrMissingOpenGlOnX11GoesDirectAndTheSwitchWins) {
  const PathCase cases[] = {
      {nullptr, true, "llvmpipe (LLVM 15.0.6, 256 bits)", DisplayPath::Direct,
       "software OpenGL (llvmpipe (LLVM 15.0.6, 256 bits)), X11 with MIT-SHM"},
      {nullptr, true, "softpipe", DisplayPath::Direct, "software OpenGL (softpipe), X11 with MIT-SHM"},
      {nullptr, true, "Software Rasterizer (SWRAST)", DisplayPath::Direct,
       "software OpenGL (Software Rasterizer (SWRAST)), X11 with MIT-SHM"},
      {nullptr, true, "", DisplayPath::Direct, "OpenGL unavailable (no GLX), X11 with MIT-SHM"},
      {nullptr, true, "Mesa Intel(R) UHD Graphics 620", DisplayPath::OpenGl,
       "hardware OpenGL (Mesa Intel(R) UHD Graphics 620)"},
      {nullptr, false, "llvmpipe", DisplayPath::OpenGl, "no X11 display with MIT-SHM"},
      {"direct", true, "Mesa Intel(R) UHD Graphics 620", DisplayPath::Direct, "forced by PLUMO_DISPLAY_PATH"},
      {"opengl", true, "llvmpipe", DisplayPath::OpenGl, "forced by PLUMO_DISPLAY_PATH"},
      {"direct", false, "", DisplayPath::OpenGl,
       "PLUMO_DISPLAY_PATH asks for direct, but there is no X11 display "
       "with MIT-SHM"},
  };
  for (const PathCase &c : cases) {
    const DisplayPathChoice choice = choose_display_path(c.forced, c.x11_with_shm, c.renderer, "no GLX");
    EXPECT_EQ(choice.path, c.expected) << c.renderer << " forced=" << (c.forced ? c.forced : "-");
    EXPECT_EQ(choice.reason, c.reason);
  }
}

}  // namespace
}  // namespace plumo
