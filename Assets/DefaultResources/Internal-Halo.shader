// Halos: the vertex colour times the halo falloff, added over the scene.
Shader "Hidden/Internal-Halo" {
    SubShader {
        Tags { "RenderType" = "Overlay" }
        Pass {
            ZWrite Off Cull Off
            Blend OneMinusDstColor One
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 color;
out mediump vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    color = _glesColor;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _HaloFalloff;
in lowp vec4 color;
in mediump vec2 uv;
out lowp vec4 fragColor;
void main() { fragColor = color * texture(_HaloFalloff, uv).a; }
#endif
" }
            }
        }
    }
    Fallback Off
}
