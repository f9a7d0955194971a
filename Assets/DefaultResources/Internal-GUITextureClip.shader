// Immediate-mode GUI textures, tinted by the vertex colour and cut by the
// GUI clip texture sampled through the GUI clip matrix.
Shader "Hidden/Internal-GUITextureClip" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Cull Off ZWrite Off ZTest Always
            Blend SrcAlpha OneMinusSrcAlpha
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp mat4 _GUIClipTextureMatrix;
uniform highp vec4 _MainTex_ST;
out lowp vec4 tint;
out mediump vec2 uv;
out highp vec2 clipUV;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    clipUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;
    tint = _glesColor;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D _GUIClipTexture;
in lowp vec4 tint;
in mediump vec2 uv;
in highp vec2 clipUV;
out lowp vec4 fragColor;
void main() {
    fragColor = texture(_MainTex, uv) * tint;
    fragColor.a *= texture(_GUIClipTexture, clipUV).a;
}
#endif
" }
            }
        }
    }
    Fallback Off
}
