// Copies one mip level of a cube texture along the quad's direction.
Shader "Hidden/CubeCopy" {
    Properties {
        _MainTex ("Cube", Cube) = "" {}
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
uniform highp samplerCube _MainTex;
uniform highp float _Level;
in highp vec3 dir;
out highp vec4 fragColor;
void main() { fragColor = textureLod(_MainTex, dir, _Level); }
#endif
" }
            }
        }
    }
    Fallback Off
}
