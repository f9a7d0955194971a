// Particles: the vertex colour, depth-tested.
Shader "Test/Particle" {
    SubShader {
        Pass {
            Cull Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
uniform highp mat4 glstate_matrix_mvp;
out lowp vec4 color;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; color = _glesColor; }
#endif
#ifdef FRAGMENT
in lowp vec4 color;
out highp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
    }
}
