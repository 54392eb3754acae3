// Draws an NV12 picture with OpenGL: the luma plane and the interleaved
// chroma plane go up as two textures (one and two channels) and a fragment
// shader turns them into RGB with the picture's own colorimetry (matrix and
// range), so the CPU copies the picture once and does no colour arithmetic. Each draw clears the target to
// black and draws the picture as a quad at the given corners, which is how
// the layer shows its black bars and its rotation.
//
// Every call needs the renderer's GL context to be current (GtkGLArea's in
// the layer, a headless one in the benchmark).
#ifndef PLUMO_RECEIVER_PLATFORM_GTK_NV12_GL_RENDERER_H
#define PLUMO_RECEIVER_PLATFORM_GTK_NV12_GL_RENDERER_H

#include <epoxy/gl.h>

#include <array>
#include <string>

#include "receiver/video/layer_geometry.h"
#include "receiver/video/nv12_frame.h"
#include "receiver/video/video_colorimetry.h"

namespace plumo {

class Nv12GlRenderer {
 public:
  Nv12GlRenderer() = default;
  Nv12GlRenderer(const Nv12GlRenderer &) = delete;
  Nv12GlRenderer &operator=(const Nv12GlRenderer &) = delete;
  // Does not free GL objects (the context may be gone): call release() first.
  ~Nv12GlRenderer() = default;

  // Builds the shader program and textures for an OpenGL ES (`use_es`) or
  // desktop OpenGL 3.2+ context. On failure returns false with the reason.
  bool init(bool use_es, std::string *error);
  // Frees the GL objects; init() may be called again afterwards.
  void release();

  // Replaces the textures' contents with `frame`.
  void upload(const Nv12Frame &frame);
  // Clears the current framebuffer to black and, once a frame was uploaded,
  // draws it with its top-left, top-right, bottom-left and bottom-right
  // corners at `corners` (normalised device coordinates).
  void draw(const std::array<Point, 4> &corners);

 private:
  GLuint program_ = 0;
  GLuint vertex_array_ = 0;
  GLuint luma_texture_ = 0;
  GLuint chroma_texture_ = 0;
  GLint corners_location_ = -1;
  GLint yuv_to_rgb_location_ = -1;
  GLint yuv_offset_location_ = -1;
  YuvToRgb colours_{};
  int picture_width_ = 0, picture_height_ = 0;
  bool has_picture_ = false;
};

}  // namespace plumo

#endif  // PLUMO_RECEIVER_PLATFORM_GTK_NV12_GL_RENDERER_H
