// Text: the glyph texture's alpha masks the vertex colour times _Color.
Shader "GUI/Text Shader" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
        _Color ("Text Color", Color) = (1, 1, 1, 1)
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
uniform highp vec4 _MainTex_ST;
out lowp vec4 tint;
out mediump vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    tint = _glesColor;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _Color;
in lowp vec4 tint;
in mediump vec2 uv;
out lowp vec4 fragColor;
void main() {
    fragColor = vec4(tint.rgb * _Color.rgb, tint.a * _Color.a * texture(_MainTex, uv).a);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
