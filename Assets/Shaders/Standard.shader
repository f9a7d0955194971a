// The default material's shader: albedo (colour x texture) lit by the main
// light and the ambient probe (metals reflect the renderer's reflection
// probes instead), further lights added one pass each; the
// light pre-pass passes write world normals and read the light buffer, the
// deferred one fills the G-buffer; the meta pass unwraps the surface into
// its lightmap for the realtime GI's albedo and emission.
Shader "Standard" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _MainTex ("Albedo", 2D) = "white" {}
        _EmissionColor ("Emission", Color) = (0, 0, 0, 1)
        _Metallic ("Metallic", Range(0, 1)) = 0
        _Glossiness ("Smoothness", Range(0, 1)) = 0.5
    }
    SubShader {
        Tags { "Queue" = "Geometry" "RenderType" = "Opaque" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvix_FogParams;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
out highp float fogFactor;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
#ifdef ORVIX_FOG_LINEAR
    // Linear fog: (end - depth) / (end - start), from the packed parameters.
    fogFactor = clamp(gl_Position.z * orvix_FogParams.z + orvix_FogParams.w, 0.0, 1.0);
#else
    fogFactor = 1.0;
#endif
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
uniform lowp vec4 orvix_FogColor;
uniform mediump float _Metallic;
uniform mediump float _Glossiness;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp samplerCube orvix_SpecCube0;
uniform highp samplerCube orvix_SpecCube1;
uniform mediump vec4 orvix_SpecCube0_HDR;
uniform mediump vec4 orvix_SpecCube1_HDR;
uniform highp vec4 orvix_SpecCube0_BoxMin;
uniform highp vec4 orvix_SpecCube0_BoxMax;
uniform highp vec4 orvix_SpecCube0_ProbePosition;
uniform highp vec4 orvix_SpecCube1_BoxMin;
uniform highp vec4 orvix_SpecCube1_BoxMax;
uniform highp vec4 orvix_SpecCube1_ProbePosition;
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
in highp float fogFactor;
out lowp vec4 fragColor;
// A box-projected probe is looked up where the reflected ray leaves its box, seen from the probe.
highp vec3 ProbeDirection(highp vec3 dir, highp vec4 probePosition, highp vec4 boxMin, highp vec4 boxMax) {
    if (probePosition.w <= 0.0)
        return dir;
    highp vec3 safe = mix(vec3(0.00001), dir, greaterThan(abs(dir), vec3(0.00001)));
    highp vec3 t = (mix(boxMin.xyz, boxMax.xyz, step(vec3(0.0), safe)) - worldPos) / safe;
    return worldPos + dir * max(0.0, min(min(t.x, t.y), t.z)) - probePosition.xyz;
}
mediump vec3 SampleProbe(highp samplerCube cube, mediump vec4 hdr, highp vec3 dir, mediump float lod) {
    mediump vec4 c = textureLod(cube, dir, lod);
    // RGBM cubes keep a range in alpha; the others only scale.
    return c.rgb * hdr.x * (hdr.y >= 1.0 ? pow(c.a, hdr.y) : 1.0);
}
// The two probes the renderer was given, blended by the first one's weight; rougher surfaces read blurrier mips.
mediump vec3 ProbeReflection(mediump vec3 n) {
    highp vec3 r = reflect(normalize(worldPos - _WorldSpaceCameraPos), n);
    mediump float lod = (1.0 - _Glossiness) * 6.0;
    mediump vec3 first = SampleProbe(orvix_SpecCube0, orvix_SpecCube0_HDR,
        ProbeDirection(r, orvix_SpecCube0_ProbePosition, orvix_SpecCube0_BoxMin, orvix_SpecCube0_BoxMax), lod);
    mediump float weight = orvix_SpecCube0_BoxMin.w;
    if (weight >= 0.99999)
        return first;
    mediump vec3 second = SampleProbe(orvix_SpecCube1, orvix_SpecCube1_HDR,
        ProbeDirection(r, orvix_SpecCube1_ProbePosition, orvix_SpecCube1_BoxMin, orvix_SpecCube1_BoxMax), lod);
    return mix(second, first, weight);
}
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    lowp vec3 lit = albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0)));
    // Metals trade their diffuse light for the probes' reflection, tinted by the albedo.
    if (_Metallic > 0.0)
        lit = mix(lit, ProbeReflection(n) * albedo.rgb, _Metallic);
    fragColor = vec4(mix(orvix_FogColor.rgb, lit, fogFactor), albedo.a);
}
#endif
" }
                SubProgram "gles3" { Keywords { "FOG_LINEAR" } "!!GLES3#version 300 es
#define ORVIX_FOG_LINEAR 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvix_FogParams;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
out highp float fogFactor;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
#ifdef ORVIX_FOG_LINEAR
    // Linear fog: (end - depth) / (end - start), from the packed parameters.
    fogFactor = clamp(gl_Position.z * orvix_FogParams.z + orvix_FogParams.w, 0.0, 1.0);
#else
    fogFactor = 1.0;
#endif
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
uniform lowp vec4 orvix_FogColor;
uniform mediump float _Metallic;
uniform mediump float _Glossiness;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp samplerCube orvix_SpecCube0;
uniform highp samplerCube orvix_SpecCube1;
uniform mediump vec4 orvix_SpecCube0_HDR;
uniform mediump vec4 orvix_SpecCube1_HDR;
uniform highp vec4 orvix_SpecCube0_BoxMin;
uniform highp vec4 orvix_SpecCube0_BoxMax;
uniform highp vec4 orvix_SpecCube0_ProbePosition;
uniform highp vec4 orvix_SpecCube1_BoxMin;
uniform highp vec4 orvix_SpecCube1_BoxMax;
uniform highp vec4 orvix_SpecCube1_ProbePosition;
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
in highp float fogFactor;
out lowp vec4 fragColor;
// A box-projected probe is looked up where the reflected ray leaves its box, seen from the probe.
highp vec3 ProbeDirection(highp vec3 dir, highp vec4 probePosition, highp vec4 boxMin, highp vec4 boxMax) {
    if (probePosition.w <= 0.0)
        return dir;
    highp vec3 safe = mix(vec3(0.00001), dir, greaterThan(abs(dir), vec3(0.00001)));
    highp vec3 t = (mix(boxMin.xyz, boxMax.xyz, step(vec3(0.0), safe)) - worldPos) / safe;
    return worldPos + dir * max(0.0, min(min(t.x, t.y), t.z)) - probePosition.xyz;
}
mediump vec3 SampleProbe(highp samplerCube cube, mediump vec4 hdr, highp vec3 dir, mediump float lod) {
    mediump vec4 c = textureLod(cube, dir, lod);
    // RGBM cubes keep a range in alpha; the others only scale.
    return c.rgb * hdr.x * (hdr.y >= 1.0 ? pow(c.a, hdr.y) : 1.0);
}
// The two probes the renderer was given, blended by the first one's weight; rougher surfaces read blurrier mips.
mediump vec3 ProbeReflection(mediump vec3 n) {
    highp vec3 r = reflect(normalize(worldPos - _WorldSpaceCameraPos), n);
    mediump float lod = (1.0 - _Glossiness) * 6.0;
    mediump vec3 first = SampleProbe(orvix_SpecCube0, orvix_SpecCube0_HDR,
        ProbeDirection(r, orvix_SpecCube0_ProbePosition, orvix_SpecCube0_BoxMin, orvix_SpecCube0_BoxMax), lod);
    mediump float weight = orvix_SpecCube0_BoxMin.w;
    if (weight >= 0.99999)
        return first;
    mediump vec3 second = SampleProbe(orvix_SpecCube1, orvix_SpecCube1_HDR,
        ProbeDirection(r, orvix_SpecCube1_ProbePosition, orvix_SpecCube1_BoxMin, orvix_SpecCube1_BoxMax), lod);
    return mix(second, first, weight);
}
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    lowp vec3 lit = albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0)));
    // Metals trade their diffuse light for the probes' reflection, tinted by the albedo.
    if (_Metallic > 0.0)
        lit = mix(lit, ProbeReflection(n) * albedo.rgb, _Metallic);
    fragColor = vec4(mix(orvix_FogColor.rgb, lit, fogFactor), albedo.a);
}
#endif
" }
                SubProgram "gles3" { Keywords { "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#define ORVIX_SHADOWS 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvix_FogParams;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
out highp float fogFactor;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
#ifdef ORVIX_FOG_LINEAR
    // Linear fog: (end - depth) / (end - start), from the packed parameters.
    fogFactor = clamp(gl_Position.z * orvix_FogParams.z + orvix_FogParams.w, 0.0, 1.0);
#else
    fogFactor = 1.0;
#endif
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
uniform lowp vec4 orvix_FogColor;
uniform mediump float _Metallic;
uniform mediump float _Glossiness;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp samplerCube orvix_SpecCube0;
uniform highp samplerCube orvix_SpecCube1;
uniform mediump vec4 orvix_SpecCube0_HDR;
uniform mediump vec4 orvix_SpecCube1_HDR;
uniform highp vec4 orvix_SpecCube0_BoxMin;
uniform highp vec4 orvix_SpecCube0_BoxMax;
uniform highp vec4 orvix_SpecCube0_ProbePosition;
uniform highp vec4 orvix_SpecCube1_BoxMin;
uniform highp vec4 orvix_SpecCube1_BoxMax;
uniform highp vec4 orvix_SpecCube1_ProbePosition;
uniform highp mat4 orvix_World2Shadow0;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp mat4 orvix_MatrixV;
uniform highp sampler2DShadow _ShadowMapTexture;
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
in highp float fogFactor;
out lowp vec4 fragColor;
highp float ShadowFade(highp float viewDepth) {
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float d = mix(viewDepth, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
// A box-projected probe is looked up where the reflected ray leaves its box, seen from the probe.
highp vec3 ProbeDirection(highp vec3 dir, highp vec4 probePosition, highp vec4 boxMin, highp vec4 boxMax) {
    if (probePosition.w <= 0.0)
        return dir;
    highp vec3 safe = mix(vec3(0.00001), dir, greaterThan(abs(dir), vec3(0.00001)));
    highp vec3 t = (mix(boxMin.xyz, boxMax.xyz, step(vec3(0.0), safe)) - worldPos) / safe;
    return worldPos + dir * max(0.0, min(min(t.x, t.y), t.z)) - probePosition.xyz;
}
mediump vec3 SampleProbe(highp samplerCube cube, mediump vec4 hdr, highp vec3 dir, mediump float lod) {
    mediump vec4 c = textureLod(cube, dir, lod);
    // RGBM cubes keep a range in alpha; the others only scale.
    return c.rgb * hdr.x * (hdr.y >= 1.0 ? pow(c.a, hdr.y) : 1.0);
}
// The two probes the renderer was given, blended by the first one's weight; rougher surfaces read blurrier mips.
mediump vec3 ProbeReflection(mediump vec3 n) {
    highp vec3 r = reflect(normalize(worldPos - _WorldSpaceCameraPos), n);
    mediump float lod = (1.0 - _Glossiness) * 6.0;
    mediump vec3 first = SampleProbe(orvix_SpecCube0, orvix_SpecCube0_HDR,
        ProbeDirection(r, orvix_SpecCube0_ProbePosition, orvix_SpecCube0_BoxMin, orvix_SpecCube0_BoxMax), lod);
    mediump float weight = orvix_SpecCube0_BoxMin.w;
    if (weight >= 0.99999)
        return first;
    mediump vec3 second = SampleProbe(orvix_SpecCube1, orvix_SpecCube1_HDR,
        ProbeDirection(r, orvix_SpecCube1_ProbePosition, orvix_SpecCube1_BoxMin, orvix_SpecCube1_BoxMax), lod);
    return mix(second, first, weight);
}
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    // The main light is dimmed to 1 - strength where the map holds a nearer caster.
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    mediump float shadow = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + ShadowFade(-(orvix_MatrixV * vec4(worldPos, 1.0)).z)));
    lowp vec3 lit = albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0)));
    // Metals trade their diffuse light for the probes' reflection, tinted by the albedo.
    if (_Metallic > 0.0)
        lit = mix(lit, ProbeReflection(n) * albedo.rgb, _Metallic);
    fragColor = vec4(mix(orvix_FogColor.rgb, lit, fogFactor), albedo.a);
}
#endif
" }
                SubProgram "gles3" { Keywords { "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvix_FogParams;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
out highp float fogFactor;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
#ifdef ORVIX_FOG_LINEAR
    // Linear fog: (end - depth) / (end - start), from the packed parameters.
    fogFactor = clamp(gl_Position.z * orvix_FogParams.z + orvix_FogParams.w, 0.0, 1.0);
#else
    fogFactor = 1.0;
#endif
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
uniform lowp vec4 orvix_FogColor;
uniform mediump float _Metallic;
uniform mediump float _Glossiness;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp samplerCube orvix_SpecCube0;
uniform highp samplerCube orvix_SpecCube1;
uniform mediump vec4 orvix_SpecCube0_HDR;
uniform mediump vec4 orvix_SpecCube1_HDR;
uniform highp vec4 orvix_SpecCube0_BoxMin;
uniform highp vec4 orvix_SpecCube0_BoxMax;
uniform highp vec4 orvix_SpecCube0_ProbePosition;
uniform highp vec4 orvix_SpecCube1_BoxMin;
uniform highp vec4 orvix_SpecCube1_BoxMax;
uniform highp vec4 orvix_SpecCube1_ProbePosition;
uniform highp vec4 _ScreenParams;
uniform lowp sampler2D _ShadowMapTexture;
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
in highp float fogFactor;
out lowp vec4 fragColor;
// A box-projected probe is looked up where the reflected ray leaves its box, seen from the probe.
highp vec3 ProbeDirection(highp vec3 dir, highp vec4 probePosition, highp vec4 boxMin, highp vec4 boxMax) {
    if (probePosition.w <= 0.0)
        return dir;
    highp vec3 safe = mix(vec3(0.00001), dir, greaterThan(abs(dir), vec3(0.00001)));
    highp vec3 t = (mix(boxMin.xyz, boxMax.xyz, step(vec3(0.0), safe)) - worldPos) / safe;
    return worldPos + dir * max(0.0, min(min(t.x, t.y), t.z)) - probePosition.xyz;
}
mediump vec3 SampleProbe(highp samplerCube cube, mediump vec4 hdr, highp vec3 dir, mediump float lod) {
    mediump vec4 c = textureLod(cube, dir, lod);
    // RGBM cubes keep a range in alpha; the others only scale.
    return c.rgb * hdr.x * (hdr.y >= 1.0 ? pow(c.a, hdr.y) : 1.0);
}
// The two probes the renderer was given, blended by the first one's weight; rougher surfaces read blurrier mips.
mediump vec3 ProbeReflection(mediump vec3 n) {
    highp vec3 r = reflect(normalize(worldPos - _WorldSpaceCameraPos), n);
    mediump float lod = (1.0 - _Glossiness) * 6.0;
    mediump vec3 first = SampleProbe(orvix_SpecCube0, orvix_SpecCube0_HDR,
        ProbeDirection(r, orvix_SpecCube0_ProbePosition, orvix_SpecCube0_BoxMin, orvix_SpecCube0_BoxMax), lod);
    mediump float weight = orvix_SpecCube0_BoxMin.w;
    if (weight >= 0.99999)
        return first;
    mediump vec3 second = SampleProbe(orvix_SpecCube1, orvix_SpecCube1_HDR,
        ProbeDirection(r, orvix_SpecCube1_ProbePosition, orvix_SpecCube1_BoxMin, orvix_SpecCube1_BoxMax), lod);
    return mix(second, first, weight);
}
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    // The main light's attenuation by its cascaded shadows, collected into the screen before this pass.
    lambert *= texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    lowp vec3 lit = albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0)));
    // Metals trade their diffuse light for the probes' reflection, tinted by the albedo.
    if (_Metallic > 0.0)
        lit = mix(lit, ProbeReflection(n) * albedo.rgb, _Metallic);
    fragColor = vec4(mix(orvix_FogColor.rgb, lit, fogFactor), albedo.a);
}
#endif
" }
                SubProgram "gles3" { Keywords { "FOG_LINEAR" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#define ORVIX_FOG_LINEAR 1
#define ORVIX_SHADOWS 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvix_FogParams;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
out highp float fogFactor;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
#ifdef ORVIX_FOG_LINEAR
    // Linear fog: (end - depth) / (end - start), from the packed parameters.
    fogFactor = clamp(gl_Position.z * orvix_FogParams.z + orvix_FogParams.w, 0.0, 1.0);
#else
    fogFactor = 1.0;
#endif
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
uniform lowp vec4 orvix_FogColor;
uniform mediump float _Metallic;
uniform mediump float _Glossiness;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp samplerCube orvix_SpecCube0;
uniform highp samplerCube orvix_SpecCube1;
uniform mediump vec4 orvix_SpecCube0_HDR;
uniform mediump vec4 orvix_SpecCube1_HDR;
uniform highp vec4 orvix_SpecCube0_BoxMin;
uniform highp vec4 orvix_SpecCube0_BoxMax;
uniform highp vec4 orvix_SpecCube0_ProbePosition;
uniform highp vec4 orvix_SpecCube1_BoxMin;
uniform highp vec4 orvix_SpecCube1_BoxMax;
uniform highp vec4 orvix_SpecCube1_ProbePosition;
uniform highp mat4 orvix_World2Shadow0;
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp mat4 orvix_MatrixV;
uniform highp sampler2DShadow _ShadowMapTexture;
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
in highp float fogFactor;
out lowp vec4 fragColor;
highp float ShadowFade(highp float viewDepth) {
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float d = mix(viewDepth, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
// A box-projected probe is looked up where the reflected ray leaves its box, seen from the probe.
highp vec3 ProbeDirection(highp vec3 dir, highp vec4 probePosition, highp vec4 boxMin, highp vec4 boxMax) {
    if (probePosition.w <= 0.0)
        return dir;
    highp vec3 safe = mix(vec3(0.00001), dir, greaterThan(abs(dir), vec3(0.00001)));
    highp vec3 t = (mix(boxMin.xyz, boxMax.xyz, step(vec3(0.0), safe)) - worldPos) / safe;
    return worldPos + dir * max(0.0, min(min(t.x, t.y), t.z)) - probePosition.xyz;
}
mediump vec3 SampleProbe(highp samplerCube cube, mediump vec4 hdr, highp vec3 dir, mediump float lod) {
    mediump vec4 c = textureLod(cube, dir, lod);
    // RGBM cubes keep a range in alpha; the others only scale.
    return c.rgb * hdr.x * (hdr.y >= 1.0 ? pow(c.a, hdr.y) : 1.0);
}
// The two probes the renderer was given, blended by the first one's weight; rougher surfaces read blurrier mips.
mediump vec3 ProbeReflection(mediump vec3 n) {
    highp vec3 r = reflect(normalize(worldPos - _WorldSpaceCameraPos), n);
    mediump float lod = (1.0 - _Glossiness) * 6.0;
    mediump vec3 first = SampleProbe(orvix_SpecCube0, orvix_SpecCube0_HDR,
        ProbeDirection(r, orvix_SpecCube0_ProbePosition, orvix_SpecCube0_BoxMin, orvix_SpecCube0_BoxMax), lod);
    mediump float weight = orvix_SpecCube0_BoxMin.w;
    if (weight >= 0.99999)
        return first;
    mediump vec3 second = SampleProbe(orvix_SpecCube1, orvix_SpecCube1_HDR,
        ProbeDirection(r, orvix_SpecCube1_ProbePosition, orvix_SpecCube1_BoxMin, orvix_SpecCube1_BoxMax), lod);
    return mix(second, first, weight);
}
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    // The main light is dimmed to 1 - strength where the map holds a nearer caster.
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    mediump float shadow = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + ShadowFade(-(orvix_MatrixV * vec4(worldPos, 1.0)).z)));
    lowp vec3 lit = albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0)));
    // Metals trade their diffuse light for the probes' reflection, tinted by the albedo.
    if (_Metallic > 0.0)
        lit = mix(lit, ProbeReflection(n) * albedo.rgb, _Metallic);
    fragColor = vec4(mix(orvix_FogColor.rgb, lit, fogFactor), albedo.a);
}
#endif
" }
                SubProgram "gles3" { Keywords { "FOG_LINEAR" "SHADOWS_SCREEN" } "!!GLES3#version 300 es
#define ORVIX_FOG_LINEAR 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvix_FogParams;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
out highp float fogFactor;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
#ifdef ORVIX_FOG_LINEAR
    // Linear fog: (end - depth) / (end - start), from the packed parameters.
    fogFactor = clamp(gl_Position.z * orvix_FogParams.z + orvix_FogParams.w, 0.0, 1.0);
#else
    fogFactor = 1.0;
#endif
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
uniform lowp vec4 orvix_FogColor;
uniform mediump float _Metallic;
uniform mediump float _Glossiness;
uniform highp vec3 _WorldSpaceCameraPos;
uniform highp samplerCube orvix_SpecCube0;
uniform highp samplerCube orvix_SpecCube1;
uniform mediump vec4 orvix_SpecCube0_HDR;
uniform mediump vec4 orvix_SpecCube1_HDR;
uniform highp vec4 orvix_SpecCube0_BoxMin;
uniform highp vec4 orvix_SpecCube0_BoxMax;
uniform highp vec4 orvix_SpecCube0_ProbePosition;
uniform highp vec4 orvix_SpecCube1_BoxMin;
uniform highp vec4 orvix_SpecCube1_BoxMax;
uniform highp vec4 orvix_SpecCube1_ProbePosition;
uniform highp vec4 _ScreenParams;
uniform lowp sampler2D _ShadowMapTexture;
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
in highp float fogFactor;
out lowp vec4 fragColor;
// A box-projected probe is looked up where the reflected ray leaves its box, seen from the probe.
highp vec3 ProbeDirection(highp vec3 dir, highp vec4 probePosition, highp vec4 boxMin, highp vec4 boxMax) {
    if (probePosition.w <= 0.0)
        return dir;
    highp vec3 safe = mix(vec3(0.00001), dir, greaterThan(abs(dir), vec3(0.00001)));
    highp vec3 t = (mix(boxMin.xyz, boxMax.xyz, step(vec3(0.0), safe)) - worldPos) / safe;
    return worldPos + dir * max(0.0, min(min(t.x, t.y), t.z)) - probePosition.xyz;
}
mediump vec3 SampleProbe(highp samplerCube cube, mediump vec4 hdr, highp vec3 dir, mediump float lod) {
    mediump vec4 c = textureLod(cube, dir, lod);
    // RGBM cubes keep a range in alpha; the others only scale.
    return c.rgb * hdr.x * (hdr.y >= 1.0 ? pow(c.a, hdr.y) : 1.0);
}
// The two probes the renderer was given, blended by the first one's weight; rougher surfaces read blurrier mips.
mediump vec3 ProbeReflection(mediump vec3 n) {
    highp vec3 r = reflect(normalize(worldPos - _WorldSpaceCameraPos), n);
    mediump float lod = (1.0 - _Glossiness) * 6.0;
    mediump vec3 first = SampleProbe(orvix_SpecCube0, orvix_SpecCube0_HDR,
        ProbeDirection(r, orvix_SpecCube0_ProbePosition, orvix_SpecCube0_BoxMin, orvix_SpecCube0_BoxMax), lod);
    mediump float weight = orvix_SpecCube0_BoxMin.w;
    if (weight >= 0.99999)
        return first;
    mediump vec3 second = SampleProbe(orvix_SpecCube1, orvix_SpecCube1_HDR,
        ProbeDirection(r, orvix_SpecCube1_ProbePosition, orvix_SpecCube1_BoxMin, orvix_SpecCube1_BoxMax), lod);
    return mix(second, first, weight);
}
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    // The main light's attenuation by its cascaded shadows, collected into the screen before this pass.
    lambert *= texture(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
    lowp vec3 lit = albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0)));
    // Metals trade their diffuse light for the probes' reflection, tinted by the albedo.
    if (_Metallic > 0.0)
        lit = mix(lit, ProbeReflection(n) * albedo.rgb, _Metallic);
    fragColor = vec4(mix(orvix_FogColor.rgb, lit, fogFactor), albedo.a);
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "ForwardAdd" }
            Blend One One ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
#ifndef ORVIX_DIRECTIONAL
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp mat4 orvix_MatrixV;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_DEPTH
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
highp float ShadowFade(highp float viewDepth) {
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float d = mix(viewDepth, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
#endif
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // The light's coordinates are scaled by its range: their squared length looks up the falloff.
    highp vec4 lightCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    highp float t = dot(lightCoord.xyz, lightCoord.xyz);
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    lambert *= lightCoord.z > 0.0 ? texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a : 0.0;
#endif
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
    highp float fade = ShadowFade(-(orvix_MatrixV * vec4(worldPos, 1.0)).z);
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the map holds a nearer caster along the same direction.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    mediump float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_DEPTH
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    mediump float shadow = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
    fragColor = vec4(albedo.rgb * _LightColor0.rgb * lambert, 0.0);
}
#endif
" }
                SubProgram "gles3" { Keywords { "SHADOWS_CUBE" } "!!GLES3#version 300 es
#define ORVIX_SHADOWS_CUBE 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
#ifndef ORVIX_DIRECTIONAL
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp mat4 orvix_MatrixV;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_DEPTH
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
highp float ShadowFade(highp float viewDepth) {
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float d = mix(viewDepth, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
#endif
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // The light's coordinates are scaled by its range: their squared length looks up the falloff.
    highp vec4 lightCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    highp float t = dot(lightCoord.xyz, lightCoord.xyz);
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    lambert *= lightCoord.z > 0.0 ? texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a : 0.0;
#endif
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
    highp float fade = ShadowFade(-(orvix_MatrixV * vec4(worldPos, 1.0)).z);
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the map holds a nearer caster along the same direction.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    mediump float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_DEPTH
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    mediump float shadow = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
    fragColor = vec4(albedo.rgb * _LightColor0.rgb * lambert, 0.0);
}
#endif
" }
                SubProgram "gles3" { Keywords { "SPOT" } "!!GLES3#version 300 es
#define ORVIX_SPOT 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
#ifndef ORVIX_DIRECTIONAL
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp mat4 orvix_MatrixV;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_DEPTH
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
highp float ShadowFade(highp float viewDepth) {
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float d = mix(viewDepth, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
#endif
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // The light's coordinates are scaled by its range: their squared length looks up the falloff.
    highp vec4 lightCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    highp float t = dot(lightCoord.xyz, lightCoord.xyz);
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    lambert *= lightCoord.z > 0.0 ? texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a : 0.0;
#endif
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
    highp float fade = ShadowFade(-(orvix_MatrixV * vec4(worldPos, 1.0)).z);
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the map holds a nearer caster along the same direction.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    mediump float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_DEPTH
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    mediump float shadow = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
    fragColor = vec4(albedo.rgb * _LightColor0.rgb * lambert, 0.0);
}
#endif
" }
                SubProgram "gles3" { Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#define ORVIX_SPOT 1
#define ORVIX_SHADOWS_DEPTH 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
#ifndef ORVIX_DIRECTIONAL
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp mat4 orvix_MatrixV;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_DEPTH
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
highp float ShadowFade(highp float viewDepth) {
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float d = mix(viewDepth, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
#endif
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // The light's coordinates are scaled by its range: their squared length looks up the falloff.
    highp vec4 lightCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    highp float t = dot(lightCoord.xyz, lightCoord.xyz);
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    lambert *= lightCoord.z > 0.0 ? texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a : 0.0;
#endif
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
    highp float fade = ShadowFade(-(orvix_MatrixV * vec4(worldPos, 1.0)).z);
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the map holds a nearer caster along the same direction.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    mediump float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_DEPTH
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    mediump float shadow = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
    fragColor = vec4(albedo.rgb * _LightColor0.rgb * lambert, 0.0);
}
#endif
" }
                SubProgram "gles3" { Keywords { "DIRECTIONAL" } "!!GLES3#version 300 es
#define ORVIX_DIRECTIONAL 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
#ifndef ORVIX_DIRECTIONAL
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp mat4 orvix_MatrixV;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_DEPTH
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
highp float ShadowFade(highp float viewDepth) {
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float d = mix(viewDepth, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
#endif
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // The light's coordinates are scaled by its range: their squared length looks up the falloff.
    highp vec4 lightCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    highp float t = dot(lightCoord.xyz, lightCoord.xyz);
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    lambert *= lightCoord.z > 0.0 ? texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a : 0.0;
#endif
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
    highp float fade = ShadowFade(-(orvix_MatrixV * vec4(worldPos, 1.0)).z);
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the map holds a nearer caster along the same direction.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    mediump float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_DEPTH
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    mediump float shadow = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
    fragColor = vec4(albedo.rgb * _LightColor0.rgb * lambert, 0.0);
}
#endif
" }
                SubProgram "gles3" { Keywords { "DIRECTIONAL" "SHADOWS_DEPTH" "SHADOWS_NATIVE" } "!!GLES3#version 300 es
#define ORVIX_DIRECTIONAL 1
#define ORVIX_SHADOWS_DEPTH 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
#ifndef ORVIX_DIRECTIONAL
uniform highp mat4 _LightMatrix0;
uniform highp sampler2D _LightTextureB0;
#endif
#ifdef ORVIX_SPOT
uniform lowp sampler2D _LightTexture0;
#endif
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
uniform highp vec4 _LightShadowData;
uniform highp vec4 orvix_ShadowFadeCenterAndType;
uniform highp mat4 orvix_MatrixV;
#endif
#ifdef ORVIX_SHADOWS_CUBE
uniform highp vec4 _LightPositionRange;
uniform highp samplerCube _ShadowMapTexture;
#endif
#ifdef ORVIX_SHADOWS_DEPTH
uniform highp mat4 orvix_World2Shadow0;
uniform highp sampler2DShadow _ShadowMapTexture;
#endif
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
highp float ShadowFade(highp float viewDepth) {
    // Shadows fade out towards the shadow distance (from the camera's depth, or the fade sphere's centre).
    highp float d = mix(viewDepth, distance(worldPos, orvix_ShadowFadeCenterAndType.xyz), orvix_ShadowFadeCenterAndType.w);
    return clamp(d * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
}
#endif
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
#ifndef ORVIX_DIRECTIONAL
    // The light's coordinates are scaled by its range: their squared length looks up the falloff.
    highp vec4 lightCoord = _LightMatrix0 * vec4(worldPos, 1.0);
    highp float t = dot(lightCoord.xyz, lightCoord.xyz);
    lambert *= texture(_LightTextureB0, vec2(t, t)).a;
#endif
#ifdef ORVIX_SPOT
    // The cookie shapes the cone; nothing behind the light.
    lambert *= lightCoord.z > 0.0 ? texture(_LightTexture0, lightCoord.xy / lightCoord.w + 0.5).a : 0.0;
#endif
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
#if defined(ORVIX_SHADOWS_CUBE) || defined(ORVIX_SHADOWS_DEPTH)
    highp float fade = ShadowFade(-(orvix_MatrixV * vec4(worldPos, 1.0)).z);
#endif
#ifdef ORVIX_SHADOWS_CUBE
    // Shadowed where the map holds a nearer caster along the same direction.
    highp vec3 fromLight = worldPos - _LightPositionRange.xyz;
    highp float stored = texture(_ShadowMapTexture, fromLight).r;
    mediump float shadow = length(fromLight) * _LightPositionRange.w * 0.97 > stored ? 0.0 : 1.0;
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
#ifdef ORVIX_SHADOWS_DEPTH
    highp vec4 shadowCoord = orvix_World2Shadow0 * vec4(worldPos, 1.0);
    mediump float shadow = texture(_ShadowMapTexture, shadowCoord.xyz / shadowCoord.w);
    lambert *= mix(_LightShadowData.x, 1.0, min(1.0, shadow + fade));
#endif
    fragColor = vec4(albedo.rgb * _LightColor0.rgb * lambert, 0.0);
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "Vertex" }
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform mediump mat3 _glesNormalMatrix;
uniform highp vec4 _MainTex_ST;
uniform lowp vec4 glstate_lightmodel_ambient;
uniform highp vec4 orvix_LightPosition0;
uniform highp vec4 orvix_LightPosition1;
uniform highp vec4 orvix_LightPosition2;
uniform highp vec4 orvix_LightPosition3;
uniform lowp vec4 orvix_LightColor0;
uniform lowp vec4 orvix_LightColor1;
uniform lowp vec4 orvix_LightColor2;
uniform lowp vec4 orvix_LightColor3;
out mediump vec2 uv;
out lowp vec3 light;
mediump float Lambert(highp vec4 lightPos, highp vec3 eyePos, mediump vec3 n) {
    return max(0.0, dot(n, normalize(lightPos.xyz - eyePos * lightPos.w)));
}
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    highp vec3 eyePos = (glstate_matrix_modelview0 * _glesVertex).xyz;
    mediump vec3 n = normalize(_glesNormalMatrix * _glesNormal);
    light = glstate_lightmodel_ambient.rgb * 2.0
        + orvix_LightColor0.rgb * Lambert(orvix_LightPosition0, eyePos, n)
        + orvix_LightColor1.rgb * Lambert(orvix_LightPosition1, eyePos, n)
        + orvix_LightColor2.rgb * Lambert(orvix_LightPosition2, eyePos, n)
        + orvix_LightColor3.rgb * Lambert(orvix_LightPosition3, eyePos, n);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
in mediump vec2 uv;
in lowp vec3 light;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "VertexLM" }
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
in mediump vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvix_LightmapST;
out mediump vec2 uv;
out mediump vec2 lmuv;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    lmuv = _glesMultiTexCoord1.xy * orvix_LightmapST.xy + orvix_LightmapST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform lowp sampler2D orvix_Lightmap;
in mediump vec2 uv;
in mediump vec2 lmuv;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    // Lightmaps hold half the light, so they reach twice their colour.
    fragColor = vec4(albedo.rgb * 2.0 * texture(orvix_Lightmap, lmuv).rgb, albedo.a);
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "PrePassBase" }
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
}
#endif
#ifdef FRAGMENT
in mediump vec2 uv;
in mediump vec3 worldNormal;
out lowp vec4 fragColor;
void main() {
    // World normal in 0..1; no specular.
    fragColor = vec4(normalize(worldNormal) * 0.5 + 0.5, 0.0);
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "PrePassFinal" }
            ZWrite Off ZTest LEqual
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
in mediump vec2 uv;
in mediump vec3 worldNormal;
out lowp vec4 fragColor;
void main() {
    mediump vec4 n4 = vec4(normalize(worldNormal), 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    highp vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#ifndef ORVIX_HDR
    light = -log2(max(light, vec3(1.0 / 1024.0)));
#endif
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(albedo.rgb * (light + max(ambient, vec3(0.0))), albedo.a);
}
#endif
" }
                SubProgram "gles3" { Keywords { "HDR_LIGHT_PREPASS_ON" } "!!GLES3#version 300 es
#define ORVIX_HDR 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp sampler2D _LightBuffer;
uniform highp vec4 _ScreenParams;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
in mediump vec2 uv;
in mediump vec3 worldNormal;
out lowp vec4 fragColor;
void main() {
    mediump vec4 n4 = vec4(normalize(worldNormal), 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    highp vec3 light = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#ifndef ORVIX_HDR
    light = -log2(max(light, vec3(1.0 / 1024.0)));
#endif
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(albedo.rgb * (light + max(ambient, vec3(0.0))), albedo.a);
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "Deferred" }
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
in mediump vec2 uv;
in mediump vec3 worldNormal;
layout(location = 0) out lowp vec4 gbuffer0;
layout(location = 1) out lowp vec4 gbuffer1;
layout(location = 2) out mediump vec4 gbuffer2;
layout(location = 3) out mediump vec4 gbuffer3;
void main() {
    mediump vec4 n4 = vec4(normalize(worldNormal), 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    // Albedo, no specular, the world normal in 0..1 and the ambient light.
    gbuffer0 = vec4(albedo.rgb, 1.0);
    gbuffer1 = vec4(0.0);
    gbuffer2 = vec4(n4.xyz * 0.5 + 0.5, 1.0);
    mediump vec3 lit = albedo.rgb * max(ambient, vec3(0.0));
#ifdef ORVIX_HDR
    gbuffer3 = vec4(lit, 1.0);
#else
    gbuffer3 = vec4(exp2(-lit), 1.0);
#endif
}
#endif
" }
                SubProgram "gles3" { Keywords { "ORVIX_HDR_ON" } "!!GLES3#version 300 es
#define ORVIX_HDR 1
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _MainTex_ST;
out mediump vec2 uv;
out mediump vec3 worldNormal;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
    worldNormal = mat3(_Object2World) * _glesNormal;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
in mediump vec2 uv;
in mediump vec3 worldNormal;
layout(location = 0) out lowp vec4 gbuffer0;
layout(location = 1) out lowp vec4 gbuffer1;
layout(location = 2) out mediump vec4 gbuffer2;
layout(location = 3) out mediump vec4 gbuffer3;
void main() {
    mediump vec4 n4 = vec4(normalize(worldNormal), 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    // Albedo, no specular, the world normal in 0..1 and the ambient light.
    gbuffer0 = vec4(albedo.rgb, 1.0);
    gbuffer1 = vec4(0.0);
    gbuffer2 = vec4(n4.xyz * 0.5 + 0.5, 1.0);
    mediump vec3 lit = albedo.rgb * max(ambient, vec3(0.0));
#ifdef ORVIX_HDR
    gbuffer3 = vec4(lit, 1.0);
#else
    gbuffer3 = vec4(exp2(-lit), 1.0);
#endif
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "Meta" }
            Cull Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in mediump vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _MainTex_ST;
uniform highp vec4 orvix_LightmapST;
uniform highp vec4 orvix_DynamicLightmapST;
uniform highp vec4 orvix_MetaVertexControl;
out mediump vec2 uv;
void main() {
    // Placed by the lightmap UVs (the second set) in the baked (control x)
    // or the realtime lightmap's rectangle.
    highp vec4 st = orvix_MetaVertexControl.x > 0.0 ? orvix_LightmapST : orvix_DynamicLightmapST;
    gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord1.xy * st.xy + st.zw, 0.0, 1.0);
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform mediump vec4 _EmissionColor;
uniform highp vec4 orvix_MetaFragmentControl;
uniform highp float orvix_OneOverOutputBoost;
uniform highp float orvix_MaxOutputValue;
uniform highp float orvix_UseLinearSpace;
in mediump vec2 uv;
out lowp vec4 fragColor;
void main() {
    if (orvix_MetaFragmentControl.x > 0.0) {
        // Albedo: boosted, and kept below 1 so that bounces lose light.
        highp vec3 albedo = clamp(texture(_MainTex, uv).rgb * _Color.rgb, 0.0, 1.0);
        fragColor = vec4(min(pow(albedo, vec3(orvix_OneOverOutputBoost)), vec3(orvix_MaxOutputValue)), 1.0);
    } else {
        // Emission: linear, RGBM with a range of 5 (what the GI reads back).
        highp vec3 emission = max(_EmissionColor.rgb, vec3(0.0));
        if (orvix_UseLinearSpace == 0.0)
            emission = pow(emission, vec3(2.2));
        highp float m = clamp(max(max(emission.r, emission.g), max(emission.b, 1e-4)) / 5.0, 0.0, 1.0);
        m = ceil(m * 255.0) / 255.0;
        fragColor = vec4(emission / (m * 5.0), m);
    }
}
#endif
" }
            }
        }
        Pass {
            Tags { "LightMode" = "ShadowCaster" }
            ZWrite On ZTest LEqual
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in highp vec3 _glesNormal;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp mat4 _World2Object;
uniform highp vec4 _WorldSpaceLightPos0;
uniform highp vec4 orvix_LightShadowBias;
void main() {
    // Casters move in along their normals (z: world units), the more the
    // more they face away from the light, so surfaces at grazing light do
    // not shadow themselves between texels.
    highp vec4 vertex = _glesVertex;
    if (orvix_LightShadowBias.z != 0.0) {
        highp vec3 worldPos = (_Object2World * vertex).xyz;
        highp vec3 worldNormal = normalize(_glesNormal * mat3(_World2Object));
        highp vec3 toLight = normalize(_WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w);
        highp float cosine = clamp(dot(worldNormal, toLight), -1.0, 1.0);
        highp vec3 offset = worldNormal * (orvix_LightShadowBias.z * sqrt(1.0 - cosine * cosine));
        vertex.xyz -= mat3(_World2Object) * offset;
    }
    gl_Position = glstate_matrix_mvp * vertex;
    // Casters move away from the light by the bias, so lit surfaces do not
    // shadow themselves; casters before the near plane are flattened onto it.
    gl_Position.z -= orvix_LightShadowBias.x * gl_Position.w;
    gl_Position.z = max(gl_Position.z, -gl_Position.w);
}
#endif
#ifdef FRAGMENT
out lowp vec4 fragColor;
void main() { fragColor = vec4(0.0); }
#endif
" }
                SubProgram "gles3" { Keywords { "SHADOWS_CUBE" } "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
out highp vec3 worldPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    worldPos = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _LightPositionRange;
in highp vec3 worldPos;
out highp vec4 fragColor;
void main() {
    // A point light's map holds the distance to the light over its range.
    fragColor = vec4(length(worldPos - _LightPositionRange.xyz) * _LightPositionRange.w);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
