// A directional light's cascaded shadow map collected into the screen: for
// each pixel of the camera's depth texture the cascade that holds it (by
// view depth, or by the split spheres with stable fit) is sampled, and red
// takes the light's attenuation: 1 lit, 1 - strength in full shadow,
// fading out towards the shadow distance. The second subshader filters
// the map 5 x 5 for soft shadows.
Shader "Hidden/Internal-PrePassCollectShadows" {
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Each corner carries its camera-space ray (z forward).
    ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 orvix_World2Shadow0;
uniform highp mat4 orvix_World2Shadow1;
uniform highp mat4 orvix_World2Shadow2;
uniform highp mat4 orvix_World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 orvix_ShadowSplitSpheres0;
uniform highp vec4 orvix_ShadowSplitSpheres1;
uniform highp vec4 orvix_ShadowSplitSpheres2;
uniform highp vec4 orvix_ShadowSplitSpheres3;
uniform highp vec4 orvix_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp sampler2DShadow _ShadowMapTexture;
in highp vec3 ray;
out lowp vec4 fragColor;
// Which cascade holds the point: one weight is 1, or none past the last.
highp vec4 CascadeWeights(highp vec3 worldPos, highp float viewDepth) {
#ifdef ORVIX_SPLIT_SPHERES
    // The first sphere that holds the point.
    highp vec3 d0 = worldPos - orvix_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = worldPos - orvix_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = worldPos - orvix_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = worldPos - orvix_ShadowSplitSpheres3.xyz;
    highp vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
    highp vec4 weights = vec4(lessThan(distances, orvix_ShadowSplitSqRadii));
    weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
    weights.zw = clamp(weights.zw - weights.xx, 0.0, 1.0);
    weights.w = clamp(weights.w - weights.y, 0.0, 1.0);
    return weights;
#else
    return vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
#endif
}
void main() {
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec4 worldPos = _CameraToWorld * vec4(viewPos, 1.0);
    highp vec4 weights = CascadeWeights(worldPos.xyz, viewPos.z);
    highp vec4 coord = (orvix_World2Shadow0 * worldPos) * weights.x + (orvix_World2Shadow1 * worldPos) * weights.y +
                       (orvix_World2Shadow2 * worldPos) * weights.z + (orvix_World2Shadow3 * worldPos) * weights.w;
    mediump float shadow = texture(_ShadowMapTexture, coord.xyz);
    // Past every cascade nothing is shadowed; before that shadows fade out towards the shadow distance.
    shadow = max(shadow, 1.0 - dot(weights, vec4(1.0)));
    highp float fadeDistance = mix(viewPos.z, distance(worldPos.xyz, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    fragColor = vec4(mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade)), 1.0, 1.0, 1.0);
}
#endif
" }
                SubProgram "gles3" { Keywords { "SHADOWS_SPLIT_SPHERES" } "!!GLES3#version 300 es
#define ORVIX_SPLIT_SPHERES 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Each corner carries its camera-space ray (z forward).
    ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 orvix_World2Shadow0;
uniform highp mat4 orvix_World2Shadow1;
uniform highp mat4 orvix_World2Shadow2;
uniform highp mat4 orvix_World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 orvix_ShadowSplitSpheres0;
uniform highp vec4 orvix_ShadowSplitSpheres1;
uniform highp vec4 orvix_ShadowSplitSpheres2;
uniform highp vec4 orvix_ShadowSplitSpheres3;
uniform highp vec4 orvix_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp sampler2DShadow _ShadowMapTexture;
in highp vec3 ray;
out lowp vec4 fragColor;
// Which cascade holds the point: one weight is 1, or none past the last.
highp vec4 CascadeWeights(highp vec3 worldPos, highp float viewDepth) {
#ifdef ORVIX_SPLIT_SPHERES
    // The first sphere that holds the point.
    highp vec3 d0 = worldPos - orvix_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = worldPos - orvix_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = worldPos - orvix_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = worldPos - orvix_ShadowSplitSpheres3.xyz;
    highp vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
    highp vec4 weights = vec4(lessThan(distances, orvix_ShadowSplitSqRadii));
    weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
    weights.zw = clamp(weights.zw - weights.xx, 0.0, 1.0);
    weights.w = clamp(weights.w - weights.y, 0.0, 1.0);
    return weights;
#else
    return vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
#endif
}
void main() {
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec4 worldPos = _CameraToWorld * vec4(viewPos, 1.0);
    highp vec4 weights = CascadeWeights(worldPos.xyz, viewPos.z);
    highp vec4 coord = (orvix_World2Shadow0 * worldPos) * weights.x + (orvix_World2Shadow1 * worldPos) * weights.y +
                       (orvix_World2Shadow2 * worldPos) * weights.z + (orvix_World2Shadow3 * worldPos) * weights.w;
    mediump float shadow = texture(_ShadowMapTexture, coord.xyz);
    // Past every cascade nothing is shadowed; before that shadows fade out towards the shadow distance.
    shadow = max(shadow, 1.0 - dot(weights, vec4(1.0)));
    highp float fadeDistance = mix(viewPos.z, distance(worldPos.xyz, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    fragColor = vec4(mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade)), 1.0, 1.0, 1.0);
}
#endif
" }
            }
        }
    }
    // Soft shadows on devices that can afford it: a 5 x 5 filter over the map.
    SubShader {
        Tags { "ShadowmapFilter" = "PCF_5x5" }
        Pass {
            ZTest Always Cull Off ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Each corner carries its camera-space ray (z forward).
    ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 orvix_World2Shadow0;
uniform highp mat4 orvix_World2Shadow1;
uniform highp mat4 orvix_World2Shadow2;
uniform highp mat4 orvix_World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 orvix_ShadowSplitSpheres0;
uniform highp vec4 orvix_ShadowSplitSpheres1;
uniform highp vec4 orvix_ShadowSplitSpheres2;
uniform highp vec4 orvix_ShadowSplitSpheres3;
uniform highp vec4 orvix_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ShadowMapTexture_TexelSize;
in highp vec3 ray;
out lowp vec4 fragColor;
// Which cascade holds the point: one weight is 1, or none past the last.
highp vec4 CascadeWeights(highp vec3 worldPos, highp float viewDepth) {
#ifdef ORVIX_SPLIT_SPHERES
    // The first sphere that holds the point.
    highp vec3 d0 = worldPos - orvix_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = worldPos - orvix_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = worldPos - orvix_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = worldPos - orvix_ShadowSplitSpheres3.xyz;
    highp vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
    highp vec4 weights = vec4(lessThan(distances, orvix_ShadowSplitSqRadii));
    weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
    weights.zw = clamp(weights.zw - weights.xx, 0.0, 1.0);
    weights.w = clamp(weights.w - weights.y, 0.0, 1.0);
    return weights;
#else
    return vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
#endif
}
void main() {
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec4 worldPos = _CameraToWorld * vec4(viewPos, 1.0);
    highp vec4 weights = CascadeWeights(worldPos.xyz, viewPos.z);
    highp vec4 coord = (orvix_World2Shadow0 * worldPos) * weights.x + (orvix_World2Shadow1 * worldPos) * weights.y +
                       (orvix_World2Shadow2 * worldPos) * weights.z + (orvix_World2Shadow3 * worldPos) * weights.w;
    // Soft: 4 x 4 filtered taps between texel centres weigh the 5 x 5 texels around the point.
    mediump float shadow = 0.0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            shadow += texture(_ShadowMapTexture, vec3(coord.xy + (vec2(float(x), float(y)) - 1.5) * _ShadowMapTexture_TexelSize.xy, coord.z));
    shadow *= 1.0 / 16.0;
    // Past every cascade nothing is shadowed; before that shadows fade out towards the shadow distance.
    shadow = max(shadow, 1.0 - dot(weights, vec4(1.0)));
    highp float fadeDistance = mix(viewPos.z, distance(worldPos.xyz, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    fragColor = vec4(mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade)), 1.0, 1.0, 1.0);
}
#endif
" }
                SubProgram "gles3" { Keywords { "SHADOWS_SPLIT_SPHERES" } "!!GLES3#version 300 es
#define ORVIX_SPLIT_SPHERES 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
out highp vec3 ray;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    // Each corner carries its camera-space ray (z forward).
    ray = _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _CameraDepthTexture;
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp vec4 _ZBufferParams;
uniform highp mat4 _CameraToWorld;
uniform highp mat4 orvix_World2Shadow0;
uniform highp mat4 orvix_World2Shadow1;
uniform highp mat4 orvix_World2Shadow2;
uniform highp mat4 orvix_World2Shadow3;
uniform highp vec4 _LightSplitsNear;
uniform highp vec4 _LightSplitsFar;
uniform highp vec4 orvix_ShadowSplitSpheres0;
uniform highp vec4 orvix_ShadowSplitSpheres1;
uniform highp vec4 orvix_ShadowSplitSpheres2;
uniform highp vec4 orvix_ShadowSplitSpheres3;
uniform highp vec4 orvix_ShadowSplitSqRadii;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp sampler2DShadow _ShadowMapTexture;
uniform highp vec4 _ShadowMapTexture_TexelSize;
in highp vec3 ray;
out lowp vec4 fragColor;
// Which cascade holds the point: one weight is 1, or none past the last.
highp vec4 CascadeWeights(highp vec3 worldPos, highp float viewDepth) {
#ifdef ORVIX_SPLIT_SPHERES
    // The first sphere that holds the point.
    highp vec3 d0 = worldPos - orvix_ShadowSplitSpheres0.xyz;
    highp vec3 d1 = worldPos - orvix_ShadowSplitSpheres1.xyz;
    highp vec3 d2 = worldPos - orvix_ShadowSplitSpheres2.xyz;
    highp vec3 d3 = worldPos - orvix_ShadowSplitSpheres3.xyz;
    highp vec4 distances = vec4(dot(d0, d0), dot(d1, d1), dot(d2, d2), dot(d3, d3));
    highp vec4 weights = vec4(lessThan(distances, orvix_ShadowSplitSqRadii));
    weights.yzw = clamp(weights.yzw - weights.xyz, 0.0, 1.0);
    weights.zw = clamp(weights.zw - weights.xx, 0.0, 1.0);
    weights.w = clamp(weights.w - weights.y, 0.0, 1.0);
    return weights;
#else
    return vec4(greaterThanEqual(vec4(viewDepth), _LightSplitsNear)) * vec4(lessThan(vec4(viewDepth), _LightSplitsFar));
#endif
}
void main() {
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp float linear01 = 1.0 / (_ZBufferParams.x * depth + _ZBufferParams.y);
    highp vec3 viewPos = ray * (_ProjectionParams.z / ray.z) * linear01;
    highp vec4 worldPos = _CameraToWorld * vec4(viewPos, 1.0);
    highp vec4 weights = CascadeWeights(worldPos.xyz, viewPos.z);
    highp vec4 coord = (orvix_World2Shadow0 * worldPos) * weights.x + (orvix_World2Shadow1 * worldPos) * weights.y +
                       (orvix_World2Shadow2 * worldPos) * weights.z + (orvix_World2Shadow3 * worldPos) * weights.w;
    // Soft: 4 x 4 filtered taps between texel centres weigh the 5 x 5 texels around the point.
    mediump float shadow = 0.0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            shadow += texture(_ShadowMapTexture, vec3(coord.xy + (vec2(float(x), float(y)) - 1.5) * _ShadowMapTexture_TexelSize.xy, coord.z));
    shadow *= 1.0 / 16.0;
    // Past every cascade nothing is shadowed; before that shadows fade out towards the shadow distance.
    shadow = max(shadow, 1.0 - dot(weights, vec4(1.0)));
    highp float fadeDistance = mix(viewPos.z, distance(worldPos.xyz, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    highp float fade = clamp(fadeDistance * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
    fragColor = vec4(mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade)), 1.0, 1.0, 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
