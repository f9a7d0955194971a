// The screen-space paths' depth-normals texture from their own buffers:
// the world normals (xyz * 0.5 + 0.5) turned into view space, stereographic
// and scaled, in xy; the scene's linear depth over the far plane in zw (two
// 8-bit halves), as the depth-normals pass writes them. Pixels nothing drew
// keep the clear.
Shader "Hidden/Internal-CombineDepthNormals" {
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _WorldToCamera;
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
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    if (depth >= 1.0)
        discard;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    mediump vec3 worldNormal = texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0;
    // The camera's matrix looks along +z; the encoding wants z towards the camera.
    mediump vec3 viewNormal = normalize(mat3(_WorldToCamera) * worldNormal) * vec3(1.0, 1.0, -1.0);
    fragColor = vec4(EncodeViewNormalStereo(viewNormal), EncodeFloatRG(clamp(linear01, 0.0, 0.999)));
}
#endif
" }
            }
        }
    }
    Fallback Off
}
