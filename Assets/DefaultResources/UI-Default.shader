// UI graphics: the texture tinted by the vertex colour and _Color, blended
// over what is behind. Masks write and test the stencil through the
// "_Stencil*" properties; the canvas sets the depth test for its pass.
Shader "UI/Default" {
    Properties {
        _MainTex ("Sprite Texture", 2D) = "white" {}
        _Color ("Tint", Color) = (1, 1, 1, 1)
        _StencilComp ("Stencil Comparison", Float) = 8
        _Stencil ("Stencil ID", Float) = 0
        _StencilOp ("Stencil Operation", Float) = 0
        _StencilWriteMask ("Stencil Write Mask", Float) = 255
        _StencilReadMask ("Stencil Read Mask", Float) = 255
        _ColorMask ("Color Mask", Float) = 15
    }
    SubShader {
        Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
        Pass {
            Stencil {
                Ref [_Stencil]
                Comp [_StencilComp]
                Pass [_StencilOp]
                ReadMask [_StencilReadMask]
                WriteMask [_StencilWriteMask]
            }
            Cull Off Lighting Off ZWrite Off
            ZTest [orvix_GUIZTestMode]
            Blend SrcAlpha OneMinusSrcAlpha
            ColorMask [_ColorMask]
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
    fragColor = texture(_MainTex, uv) * tint;
}
#endif
" }
            }
        }
    }
    Fallback Off
}
