// Copies a texture into the target as it is.
Shader "Hidden/BlitCopy" {
    Properties { _MainTex ("Texture", 2D) = "white" {} }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in mediump vec2 uv;
out lowp vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
#endif
" }
            }
        }
    }
    Fallback Off
}
