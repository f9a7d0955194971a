// The camera's depth-normals texture: view-space normal in xy (stereographic,
// scaled), linear depth over the far plane in zw (two 8-bit halves).
Shader "Hidden/Camera-DepthNormalTexture" {
    SubShader {
        Tags { "RenderType" = "Opaque" }
        Pass {
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform mediump mat3 _glesNormalMatrix;
uniform highp vec4 _ProjectionParams;
out mediump vec3 viewNormal;
out highp float depth;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    viewNormal = normalize(_glesNormalMatrix * _glesNormal);
    depth = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;
}
#endif
#ifdef FRAGMENT
in mediump vec3 viewNormal;
in highp float depth;
out lowp vec4 fragColor;
mediump vec2 EncodeViewNormalStereo(mediump vec3 n) {
    const mediump float kScale = 1.7777;
    mediump vec2 enc = n.xy / (n.z + 1.0);
    enc /= kScale;
    return enc * 0.5 + 0.5;
}
highp vec2 EncodeFloatRG(highp float v) {
    highp vec2 enc = fract(vec2(1.0, 255.0) * v);
    enc.x -= enc.y * (1.0 / 255.0);
    return enc;
}
void main() {
    fragColor = vec4(EncodeViewNormalStereo(normalize(viewNormal)), EncodeFloatRG(clamp(depth, 0.0, 0.999)));
}
#endif
" }
            }
        }
    }
    Fallback Off
}
