// Lens flares: the flare texture times the vertex colour, added over the image.
Shader "Hidden/Internal-Flare" {
    Properties { _FlareTexture ("Flare", 2D) = "black" {} }
    SubShader {
        Tags { "RenderType" = "Overlay" }
        Pass {
            ZWrite Off ZTest Always Cull Off
            Blend One One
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
uniform lowp sampler2D _FlareTexture;
in lowp vec4 color;
in mediump vec2 uv;
out lowp vec4 fragColor;
void main() { fragColor = texture(_FlareTexture, uv) * color; }
#endif
" }
            }
        }
    }
    Fallback Off
}
