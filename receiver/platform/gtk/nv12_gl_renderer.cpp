// NV12 upload and drawing with OpenGL; see nv12_gl_renderer.h.
#include "receiver/platform/gtk/nv12_gl_renderer.h"

namespace plumo {
namespace {

// Corner i of the triangle strip takes texture coordinate (i & 1, i >> 1):
// texture row 0 is the picture's top row.
constexpr const char *kVertexShader = R"(
uniform vec2 corners[4];
out vec2 texture_position;
void main() {
  texture_position = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)";

// Both planes are sampled at the same normalised position, so linear filtering stretches the
// smaller chroma plane over the luma. The offset comes off before the matrix is applied, and the
// clamp cuts results that fall outside displayable RGB.
constexpr const char *kFragmentShader = R"(
uniform sampler2D luma;
uniform sampler2D chroma;
uniform mat3 yuv_to_rgb;
uniform vec3 yuv_offset;
in vec2 texture_position;
out vec4 colour;
void main() {
  vec3 yuv = vec3(texture(luma, texture_position).r, texture(chroma, texture_position).rg);
  colour = vec4(clamp(yuv_to_rgb * (yuv - yuv_offset), 0.0, 1.0), 1.0);
}
)";

// The version directive must precede all other GLSL code, so this goes in front of each source. ES
// fragment shaders have no default float precision and would not compile without the second line.
std::string shader_header(bool use_es) {
  return use_es ? "#version 300 es\nprecision mediump float;\n" : "#version 150\n";
}

// Returns a shader the caller must delete, or 0 with `error` filled; 0 is never a valid shader
// name.
GLuint compile(GLenum kind, const std::string &source, std::string *error) {
  const GLuint shader = glCreateShader(kind);
  const char *text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return shader;
  char log[1024] = {};
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  *error = std::string("shader does not compile: ") + log;
  glDeleteShader(shader);
  return 0;
}

GLuint make_texture() {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would be
  // incomplete and not show the picture. Clamping keeps filtering at the border from blending in
  // the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

// Reuses the texture's storage while the picture size stays the same, which
// spares the driver a reallocation per frame.
void upload_plane(GLuint texture, bool same_size, GLint internal_format, GLenum format, int width, int height,
                  const uint8_t *data) {
  glBindTexture(GL_TEXTURE_2D, texture);
  if (same_size) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, data);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, width, height, 0, format, GL_UNSIGNED_BYTE, data);
  }
}

}  // namespace

bool Nv12GlRenderer::init(bool use_es, std::string *error) {
  const std::string header = shader_header(use_es);
  const GLuint vertex = compile(GL_VERTEX_SHADER, header + kVertexShader, error);
  if (!vertex) return false;
  const GLuint fragment = compile(GL_FRAGMENT_SHADER, header + kFragmentShader, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return false;
  }
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  glLinkProgram(program_);
  // A shader still attached is only marked for deletion and goes away with the program, so this is
  // right whether or not linking worked.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    *error = "shader program does not link";
    release();
    return false;
  }
  glUseProgram(program_);
  // Samplers take texture unit numbers, not texture names: 0 and 1 match the units draw() binds.
  // glUniform1i acts on the program in use, hence glUseProgram first.
  glUniform1i(glGetUniformLocation(program_, "luma"), 0);
  glUniform1i(glGetUniformLocation(program_, "chroma"), 1);
  corners_location_ = glGetUniformLocation(program_, "corners");
  yuv_to_rgb_location_ = glGetUniformLocation(program_, "yuv_to_rgb");
  yuv_offset_location_ = glGetUniformLocation(program_, "yuv_offset");
  // Stays empty, as the vertex shader finds its corners by gl_VertexID, but a core profile refuses
  // to draw with no vertex array bound.
  glGenVertexArrays(1, &vertex_array_);
  luma_texture_ = make_texture();
  chroma_texture_ = make_texture();
  has_picture_ = false;
  return true;
}

void Nv12GlRenderer::release() {
  if (program_) glDeleteProgram(program_);
  if (vertex_array_) glDeleteVertexArrays(1, &vertex_array_);
  if (luma_texture_) glDeleteTextures(1, &luma_texture_);
  if (chroma_texture_) glDeleteTextures(1, &chroma_texture_);
  // Zeroed names make a repeated release harmless and turn upload() into a no-op and draw() into a
  // plain clear.
  program_ = vertex_array_ = luma_texture_ = chroma_texture_ = 0;
  has_picture_ = false;
}

void Nv12GlRenderer::upload(const Nv12Frame &frame) {
  if (!program_) return;
  // Equal sizes are not enough: after init() the new textures have no storage, so the first upload
  // must allocate it.
  const bool same_size = has_picture_ && frame.width == picture_width_ && frame.height == picture_height_;
  // Rows are read as tightly packed. With the default alignment of 4, a 1366-byte luma row would
  // be read as 1368 bytes, skewing the picture.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  upload_plane(luma_texture_, same_size, GL_R8, GL_RED, frame.width, frame.height, frame.luma.get());
  upload_plane(chroma_texture_, same_size, GL_RG8, GL_RG, frame.chroma_width, frame.chroma_height, frame.chroma.get());
  picture_width_ = frame.width;
  picture_height_ = frame.height;
  colours_ = yuv_to_rgb(frame.colorimetry);
  has_picture_ = true;
}

void Nv12GlRenderer::draw(const std::array<Point, 4> &corners) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!program_ || !has_picture_) return;
  GLfloat positions[8];
  for (size_t i = 0; i < corners.size(); ++i) {
    // Corner 2, the bottom-left, fills positions 4 and 5 and takes texture coordinate (0, 1).
    positions[2 * i] = static_cast<GLfloat>(corners[i].x);
    positions[2 * i + 1] = static_cast<GLfloat>(corners[i].y);
  }
  glUseProgram(program_);
  glUniform2fv(corners_location_, 4, positions);
  // GL_FALSE means the matrix is read column by column.
  glUniformMatrix3fv(yuv_to_rgb_location_, 1, GL_FALSE, colours_.matrix.data());
  glUniform3fv(yuv_offset_location_, 1, colours_.offset.data());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, luma_texture_);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, chroma_texture_);
  glBindVertexArray(vertex_array_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  // Texture binds act on the active unit, so unit 0, GL's initial one, is made active again for
  // whatever binds next.
  glActiveTexture(GL_TEXTURE0);
}

}  // namespace plumo
