// Sprites: the texture tinted by the vertex colour and _Color, blended over
// what is behind.
Shader "Sprites/Default" {
    Properties {
        _MainTex ("Sprite Texture", 2D) = "white" {}
        _Color ("Tint", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Cull Off ZWrite Off
            Blend One OneMinusSrcAlpha
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform lowp vec4 _Color;
out lowp vec4 tint;
out mediump vec2 uv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    tint = _glesColor * _Color;
    uv = _glesMultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in lowp vec4 tint;
in mediump vec2 uv;
out lowp vec4 fragColor;
void main() {
    lowp vec4 c = texture(_MainTex, uv) * tint;
    fragColor = vec4(c.rgb * c.a, c.a);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
