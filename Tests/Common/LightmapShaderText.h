#pragma once
// Test shaders that draw one lightmap alone: a magenta pass without the
// keyword, and the given keyword's GLES3 program after it.
#include <string>

inline std::string LightmapOnlyShaderText(const char* name, const char* keyword, const std::string& program)
{
    return std::string("Shader \"") + name + "\" { SubShader { Tags { \"Queue\" = \"Geometry\" }\n"
           " Pass { Tags { \"LightMode\" = \"ForwardBase\" }\n"
           "  Program \"vp\" {\n"
           "   SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
           "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nout lowp vec4 fragColor;\nvoid main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }\n#endif\n\" }\n"
           "   SubProgram \"gles3\" { Keywords { \"" + keyword + "\" } \"!!GLES3#version 300 es\n" + program + "\" }\n"
           "  }\n"
           " }\n"
           "} }\n";
}
