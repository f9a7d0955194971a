// One flat colour, unlit: the GI debug view's frame and wire boxes.
Shader "Unlit/Color" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Cull Off
            Blend SrcAlpha OneMinusSrcAlpha
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 fragColor;
void main() { fragColor = _Color; }
#endif
" }
            }
        }
    }
    Fallback Off
}
