// What every shader that cannot be built draws with: plain magenta. The
// second subshader needs no program, so some subshader runs everywhere.
Shader "Hidden/InternalErrorShader" {
    SubShader {
        Pass {
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main() { fragColor = vec4(1.0, 0.0, 1.0, 1.0); }
#endif
" }
            }
        }
    }
    SubShader {
        Pass { Color (1, 0, 1, 1) }
    }
    Fallback Off
}
