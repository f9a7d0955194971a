// Clears through drawing: pass n clears what the flags n (1 colour, 2 depth,
// 4 stencil) name, so the pass to use is the flags & 7.
Shader "Hidden/InternalClear" {
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off ColorMask 0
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
out lowp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite Off ColorMask RGBA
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
out lowp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite On ColorMask 0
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
out lowp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite On ColorMask RGBA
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
out lowp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite Off ColorMask 0
            Stencil { Ref [_StencilRef] Comp Always Pass Replace }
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
out lowp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite Off ColorMask RGBA
            Stencil { Ref [_StencilRef] Comp Always Pass Replace }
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
out lowp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite On ColorMask 0
            Stencil { Ref [_StencilRef] Comp Always Pass Replace }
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
out lowp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
        Pass {
            ZTest Always Cull Off ZWrite On ColorMask RGBA
            Stencil { Ref [_StencilRef] Comp Always Pass Replace }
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
out lowp vec4 fragColor;
void main() { fragColor = color; }
#endif
" }
            }
        }
    }
    Fallback Off
}
