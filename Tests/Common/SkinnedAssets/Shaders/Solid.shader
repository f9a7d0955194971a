// One flat colour, both faces.
Shader "Test/Solid" {
    Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
    SubShader {
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out highp vec4 fragColor;
void main() { fragColor = _Color; }
#endif
" }
            }
        }
    }
}
