// The run-time choice between the OpenGL, the direct and the subsurface
// display path: software or missing OpenGL on X11 with shared memory goes
// direct, on Wayland with subsurfaces to a subsurface, a GPU keeps OpenGL,
// and the environment's switch wins where the display allows it.
#include "receiver/platform/gtk/display_path.h"

#include <gtest/gtest.h>

namespace plumo {
namespace {

// One row of a path choice: `problem` is what keeps the shared-memory path of
// the display at hand (direct on X11, subsurface on Wayland) from showing
// pictures, empty where it can.
struct PathCase {
  const char *forced;
  const char *problem;
  const char *renderer;
  DisplayPath expected;
  const char *reason;
};

constexpr const char *kNoSharedMemory = "the X server does not see this process's shared memory";

TEST(DisplayPathChoice, SoftwareOrMissingOpenGlGoesDirectWhereTheServerReadsOurSharedMemory) {
  const PathCase cases[] = {
      {nullptr, "", "llvmpipe (LLVM 15.0.6, 256 bits)", DisplayPath::Direct,
       "software OpenGL (llvmpipe (LLVM 15.0.6, 256 bits)), X11 with MIT-SHM"},
      {nullptr, "", "softpipe", DisplayPath::Direct, "software OpenGL (softpipe), X11 with MIT-SHM"},
      {nullptr, "", "Software Rasterizer (SWRAST)", DisplayPath::Direct,
       "software OpenGL (Software Rasterizer (SWRAST)), X11 with MIT-SHM"},
      {nullptr, "", "", DisplayPath::Direct, "OpenGL unavailable (no GLX), X11 with MIT-SHM"},
      {nullptr, "", "Mesa Intel(R) UHD Graphics 620", DisplayPath::OpenGl,
       "hardware OpenGL (Mesa Intel(R) UHD Graphics 620)"},
      {nullptr, "not an X11 display", "llvmpipe", DisplayPath::OpenGl, "no direct display: not an X11 display"},
      {"direct", "", "Mesa Intel(R) UHD Graphics 620", DisplayPath::Direct, "forced by PLUMO_DISPLAY_PATH"},
      {"opengl", "", "llvmpipe", DisplayPath::OpenGl, "forced by PLUMO_DISPLAY_PATH"},
      {"direct", "not an X11 display", "", DisplayPath::OpenGl,
       "PLUMO_DISPLAY_PATH asks for direct, but not an X11 display"},
      // Frames put through shared memory that the X server cannot read would
      // all be dropped on a black window: OpenGL draws instead.
      {nullptr, kNoSharedMemory, "llvmpipe", DisplayPath::OpenGl,
       "no direct display: the X server does not see this process's shared memory"},
      {"direct", kNoSharedMemory, "", DisplayPath::OpenGl,
       "PLUMO_DISPLAY_PATH asks for direct, but the X server does not see this process's shared memory"},
  };
  for (const PathCase &c : cases) {
    const DisplayPathChoice choice = choose_display_path(c.forced, c.problem, c.renderer, "no GLX");
    EXPECT_EQ(choice.path, c.expected) << c.renderer << " forced=" << (c.forced ? c.forced : "-");
    EXPECT_EQ(choice.reason, c.reason);
  }
}

// On Wayland the direct path is never there; the subsurface takes its place
// where the compositor offers one, on the same terms.
TEST(DisplayPathChoice, SoftwareOrMissingOpenGlTakesTheSubsurfaceWhereTheCompositorOffersOne) {
  constexpr const char *kNoSubcompositor = "the compositor offers no wl_subcompositor";
  const PathCase cases[] = {
      {nullptr, "", "llvmpipe (LLVM 15.0.6, 256 bits)", DisplayPath::Subsurface,
       "software OpenGL (llvmpipe (LLVM 15.0.6, 256 bits)), Wayland with subsurfaces and wl_shm"},
      {nullptr, "", "", DisplayPath::Subsurface, "OpenGL unavailable (no EGL), Wayland with subsurfaces and wl_shm"},
      {nullptr, "", "Mesa Intel(R) UHD Graphics 620", DisplayPath::OpenGl,
       "hardware OpenGL (Mesa Intel(R) UHD Graphics 620)"},
      {nullptr, kNoSubcompositor, "llvmpipe", DisplayPath::OpenGl,
       "no direct display: not an X11 display; no subsurface: the compositor offers no wl_subcompositor"},
      {"subsurface", "", "Mesa Intel(R) UHD Graphics 620", DisplayPath::Subsurface, "forced by PLUMO_DISPLAY_PATH"},
      {"subsurface", kNoSubcompositor, "", DisplayPath::OpenGl,
       "PLUMO_DISPLAY_PATH asks for subsurface, but the compositor offers no wl_subcompositor"},
      {"direct", "", "", DisplayPath::OpenGl, "PLUMO_DISPLAY_PATH asks for direct, but not an X11 display"},
      {"opengl", "", "llvmpipe", DisplayPath::OpenGl, "forced by PLUMO_DISPLAY_PATH"},
  };
  for (const PathCase &c : cases) {
    const DisplayPathChoice choice =
        choose_display_path(c.forced, "not an X11 display", c.renderer, "no EGL", c.problem);
    EXPECT_EQ(choice.path, c.expected) << c.renderer << " forced=" << (c.forced ? c.forced : "-");
    EXPECT_EQ(choice.reason, c.reason);
  }
}

TEST(DisplayPathChoice, TheSubsurfaceIsNeverTakenOnX11) {
  const DisplayPathChoice choice = choose_display_path("subsurface", "", "llvmpipe", "", kNotWayland);
  EXPECT_EQ(choice.path, DisplayPath::OpenGl);
  EXPECT_EQ(choice.reason, "PLUMO_DISPLAY_PATH asks for subsurface, but not a Wayland display");
}

}  // namespace
}  // namespace plumo
