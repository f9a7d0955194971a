// Blurs one mip level of a cube texture into the next: a 5x5 box of taps
// spread over _Radius texels of the target level around the direction.
Shader "Hidden/CubeBlur" {
    Properties {
        _MainTex ("Cube", Cube) = "" {}
        _Level ("Level", Float) = 0
        _Texel ("Texel", Float) = 0.0078125
        _Scale ("Scale", Float) = 1
        _Radius ("Radius", Float) = 3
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
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
in highp vec3 dir;
out highp vec4 fragColor;
void main() {
    highp vec3 n = normalize(dir);
    highp vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 u = normalize(cross(up, n));
    highp vec3 v = cross(n, u);
    highp float step = _Texel * _Radius * _Scale;
    highp vec4 sum = vec4(0.0);
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            sum += textureLod(_MainTex, n + (float(i) * u + float(j) * v) * step, _Level);
    fragColor = sum / 25.0;
}
#endif
" }
            }
        }
    }
    Fallback Off
}
