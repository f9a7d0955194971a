// Adds one light into the light pre-pass light buffer from the scene's depth
// and normals: pass 0 multiplies a low-range buffer that starts white
// (it holds 2^-light), pass 1 adds into a high-range one.
Shader "Hidden/Internal-PrePassLighting" {
    SubShader {
        Pass {
            ZWrite Off Blend DstColor Zero
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "SPOT" } "!!GLES3#version 300 es
#define ORVIX_SPOT 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "DIRECTIONAL" } "!!GLES3#version 300 es
#define ORVIX_DIRECTIONAL 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#define ORVIX_DIRECTIONAL 1
#define ORVIX_SHADOWS 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#define ORVIX_DIRECTIONAL 1
#define ORVIX_SHADOWS_SCREEN 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#define ORVIX_SPOT 1
#define ORVIX_SHADOWS 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "SHADOWS_CUBE" } "!!GLES3#version 300 es
#define ORVIX_SHADOWS_CUBE 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
            }
        }
        Pass {
            ZWrite Off Blend One One
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#define ORVIX_HDR 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "SPOT" } "!!GLES3#version 300 es
#define ORVIX_HDR 1
#define ORVIX_SPOT 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "DIRECTIONAL" } "!!GLES3#version 300 es
#define ORVIX_HDR 1
#define ORVIX_DIRECTIONAL 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#define ORVIX_HDR 1
#define ORVIX_DIRECTIONAL 1
#define ORVIX_SHADOWS 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#define ORVIX_HDR 1
#define ORVIX_DIRECTIONAL 1
#define ORVIX_SHADOWS_SCREEN 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#define ORVIX_HDR 1
#define ORVIX_SPOT 1
#define ORVIX_SHADOWS 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "SHADOWS_CUBE" } "!!GLES3#version 300 es
#define ORVIX_HDR 1
#define ORVIX_SHADOWS_CUBE 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp float _LightAsQuad;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Volumes pass their view-space point (z forward); quads carry the corner's ray as the normal.
    highp vec3 viewPoint = (glstate_matrix_modelview0 * _glesVertex).xyz * vec3(1.0, 1.0, -1.0);
    ray = mix(viewPoint, _glesNormal, _LightAsQuad);
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform mediump sampler2D _CameraNormalsTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#ifndef ORVIX_DIRECTIONAL
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform highp mat4 _LightMatrix0;
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
#endif
#ifdef ORVIX_SHADOWS
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_SCREEN
uniform lowp sampler2D _ShadowMapTexture;
#endif
in highp vec3 ray;
out highp vec4 fragColor;
highp vec3 LightOf(out highp vec2 uv) {
    uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec3 worldPos = (_CameraToWorld * vec4(viewPos, 1.0)).xyz;
    mediump vec3 n = normalize(texture(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
#ifdef ORVIX_DIRECTIONAL
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 toLight = _LightPos.xyz - worldPos;
#endif
    highp float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // Falls off with the squared distance over the squared range (w: 1 / range^2).
    highp float t = dot(toLight, toLight) * _LightPos.w;
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    highp vec4 cookieCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    lambert *= cookieCoord.w < 0.0 ? texture(_LightTexture0, cookieCoord.xy / cookieCoord.w).a : 0.0;
#endif
#if defined(ORVIX_SHADOWS) || defined(ORVIX_SHADOWS_CUBE)
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float fadeDistance = mix(viewPos.z, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
#endif
#ifdef ORVIX_SHADOWS
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w) + fade));
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the cube holds a nearer caster along the same direction (distances over the range).
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    highp float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_SCREEN
    // A sun's cascades collected into the screen, strength and fade applied.
    lambert *= texture(_ShadowMapTexture, uv).r;
#endif
    return _LightColor.rgb * lambert;
}
void main() {
    highp vec2 uv;
    highp vec3 light = LightOf(uv);
#ifdef ORVIX_HDR
    fragColor = vec4(light, 0.0);
#else
    // The low-range buffer starts white and multiplies: it holds 2^-light.
    fragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
" }
            }
        }
    }
    Fallback Off
}
