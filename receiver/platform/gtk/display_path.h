// Which way a video layer's frames reach the screen, chosen once per process
// from what the machine offers, and logged once with the reason:
//
// - OpenGL: each layer is a GtkGLArea that uploads NV12 and converts it in a
//   shader, and GTK composites the window. Right when OpenGL runs on a GPU.
// - Direct: each frame is converted and scaled on the CPU and put on the
//   window through X11 shared memory (DirectPresenter). Chosen when OpenGL
//   is software (llvmpipe, softpipe, swrast), missing or failing, on an X11
//   display with MIT-SHM: there a GTK pass over a full-HD window alone costs
//   more CPU than a whole frame's budget. Only where the X server is seen to
//   read this process's shared memory (a remote server or one in another IPC
//   namespace cannot) and its screen takes BGRx pixels: otherwise every frame
//   would be dropped on a black window, so OpenGL draws instead.
// - Subsurface: the same on a Wayland display, each frame put in a
//   shared-memory buffer of a subsurface beneath the window
//   (WaylandLayerPath). Chosen when OpenGL is software, missing or failing
//   and the compositor offers wl_subcompositor and wl_shm.
//
// PLUMO_DISPLAY_PATH=direct, =subsurface or =opengl in the environment
// forces a path (the tests run each); it is read once, at the first choice.
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_DISPLAY_PATH_H
#define PLUMO_RECEIVER_PLATFORM_GTK_DISPLAY_PATH_H

#include <string>

typedef struct _GdkDisplay GdkDisplay;

namespace plumo {

enum class DisplayPath { OpenGl, Direct, Subsurface };

// Why the subsurface path cannot be had on an X11 display.
inline constexpr const char *kNotWayland = "not a Wayland display";

struct DisplayPathChoice {
  DisplayPath path;
  std::string reason;
};

// The reasoning alone, for tests: `forced` is the environment's value (or
// null), `direct_problem` why the direct path cannot show pictures (empty
// when it can), and `gl_renderer` the OpenGL renderer's name (empty when
// OpenGL is missing or fails; `gl_problem` then says why), and
// `subsurface_problem` why the subsurface path cannot (empty when it can).
DisplayPathChoice choose_display_path(const char *forced, const std::string &direct_problem,
                                      const std::string &gl_renderer, const std::string &gl_problem,
                                      const std::string &subsurface_problem = kNotWayland);

// Main thread: the process's path on `display`, decided at the first call.
DisplayPath display_path(GdkDisplay *display);

// Main thread: the direct or subsurface path failed for good after it was
// chosen (`reason` says how); layers made from now on draw with OpenGL.
// Logged like the choice.
void fall_back_to_opengl(const std::string &reason);

// Main thread: whether OpenGL on `display` is software or missing (asked of
// a context made for the purpose, once per process).
bool opengl_is_software(GdkDisplay *display);

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_DISPLAY_PATH_H
