#pragma once
// A sky shader whose six passes draw six plain colours (pass i draws cube
// face i: +z, -z, +x, -x, +y, -y), for the OpenGL ES device.
#include <string>

const char* const kSixColourSky =
    "Shader \"Test/SixColourSky\" { SubShader { Tags { \"Queue\" = \"Background\" }\n"
    "Pass { ZWrite Off Cull Off Program \"vp\" { SubProgram \"gles3\" { \"!!GLES3#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
    "#ifdef FRAGMENT\nout lowp vec4 fragColor;\nvoid main() { fragColor = vec4(FACE_COLOR); }\n#endif\n\" } } }\n"
    "} }";

// The colour of pass i.
const char* const kFaceColours[6] = {"1.0, 0.0, 0.0, 1.0", "0.0, 1.0, 0.0, 1.0", "0.0, 0.0, 1.0, 1.0",
                                     "1.0, 1.0, 0.0, 1.0", "1.0, 0.0, 1.0, 1.0", "0.0, 1.0, 1.0, 1.0"};

inline std::string SixColourSkyText()
{
    std::string text = kSixColourSky;
    const std::string pass = text.substr(text.find("Pass {"), text.rfind("}\n} }") + 2 - text.find("Pass {"));
    std::string passes;
    for (const char* colour : kFaceColours)
    {
        std::string one = pass;
        one.replace(one.find("FACE_COLOR"), 10, colour);
        passes += one + "\n";
    }
    return text.substr(0, text.find("Pass {")) + passes + "} }";
}
