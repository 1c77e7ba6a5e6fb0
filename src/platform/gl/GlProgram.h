#pragma once
// Shader programs: compile, link, look up uniforms once.
#include <epoxy/gl.h>

#include <string>

namespace platform::gl {

class Program {
  public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// @brief Compiles and links; false with the driver's message in error.
    bool build(const char* vertexSource, const char* fragmentSource, std::string& error);
    GLuint id() const { return id_; }
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

  private:
    GLuint id_ = 0;
};

} // namespace platform::gl
