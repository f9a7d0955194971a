#pragma once
// A shader that draws the realtime lightmap alone, decoded from RGBM at
// `lightmapUV` (a GLSL vec2 expression of the vertex stage) scaled and
// offset by the renderer's realtime scale-offset; magenta without one.
#include <string>

#include "Tests/Common/LightmapShaderText.h"

inline std::string RealtimeLightmapShaderText(const char* name, const char* lightmapUV)
{
    return LightmapOnlyShaderText(
        name, "DYNAMICLIGHTMAP_ON",
        std::string("#ifdef VERTEX\nin highp vec4 _glesVertex;\nin highp vec4 _glesMultiTexCoord1;\n"
                    "uniform highp mat4 glstate_matrix_mvp;\nuniform highp vec4 orvix_DynamicLightmapST;\n"
                    "out highp vec2 lmuv;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; lmuv = ") +
            lightmapUV +
            " * orvix_DynamicLightmapST.xy + orvix_DynamicLightmapST.zw; }\n#endif\n"
            "#ifdef FRAGMENT\nuniform highp sampler2D orvix_DynamicLightmap;\nuniform highp vec4 orvix_DynamicLightmap_HDR;\n"
            "in highp vec2 lmuv;\nout lowp vec4 fragColor;\n"
            "void main() { highp vec4 t = texture(orvix_DynamicLightmap, lmuv); "
            "fragColor = vec4(t.rgb * t.a * orvix_DynamicLightmap_HDR.x, 1.0); }\n#endif\n");
}
