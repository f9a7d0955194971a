// Blends two cube textures at one mip level: _TexA weighted by _value.
Shader "Hidden/CubeBlend" {
    Properties {
        _TexA ("Cube A", Cube) = "" {}
        _TexB ("Cube B", Cube) = "" {}
        _value ("Blend", Float) = 0.5
        _Level ("Level", Float) = 0
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 dir;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    dir = _glesMultiTexCoord0.xyz;
}
#endif
#ifdef FRAGMENT
uniform highp samplerCube _TexA;
uniform highp samplerCube _TexB;
uniform highp float _value;
uniform highp float _Level;
in highp vec3 dir;
out highp vec4 fragColor;
void main() { fragColor = mix(textureLod(_TexB, dir, _Level), textureLod(_TexA, dir, _Level), _value); }
#endif
" }
            }
        }
    }
    Fallback Off
}
