// Private to engine/render: the one place GL headers come in (through libepoxy), plus the few
// helpers every GL file shares. Nothing outside engine/render includes this.
#pragma once

#include <epoxy/gl.h>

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
