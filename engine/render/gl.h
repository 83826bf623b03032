// Private to engine/render: the one place GL headers come in (libepoxy, or GLES 3 in a browser), plus the few
// helpers every GL file shares. Nothing outside engine/render includes this.
#pragma once

#ifdef __EMSCRIPTEN__
// A browser's WebGL 2 is OpenGL ES 3.0 with its functions linked in: no loader, and the two
// questions the renderer asks the loader have fixed answers.
#include <GLES3/gl3.h>
inline bool epoxy_is_desktop_gl() {
    return false;
}
inline int epoxy_gl_version() {
    return 30;
}
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace engine::gl {

// Compiles and links a program from a shared body; the version line is chosen for desktop GL
// 3.3 core or OpenGL ES 3.0, then `defines` ("#define TEXTURED\n"...) pick a variant of the body.
// Zero with `error` set on failure.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody, std::string& error,
                    const std::string& defines = "");
// "GL_INVALID_ENUM" etc., for error messages.
const char* errorName(GLenum e);

} // namespace engine::gl
