// Grass meshes of a terrain's details: cut out by their texture's alpha,
// lit with the ground's normal, their tips swaying.
Shader "Hidden/TerrainEngine/Details/WavingDoublePass" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
        _Cutoff ("Cutoff", Float) = 0.375
    }
    SubShader {
        Tags { "Queue" = "Geometry+200" "IgnoreProjector" = "True" "RenderType" = "Grass" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Cull Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in lowp vec4 _glesColor;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _CameraPosition;
uniform highp vec4 _WaveAndDistance;
uniform lowp vec4 _WavingTint;
uniform highp vec4 _CameraRight;
uniform highp vec4 _CameraUp;
out mediump vec2 uv;
out lowp vec4 tint;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
// Tips (vertex alpha 1) sway with a wave running over the ground; roots stay.
highp vec3 Wave(highp vec3 p, lowp float weight) {
    highp float phase = _WaveAndDistance.x * 10.0 * (1.0 + _WaveAndDistance.y) + dot(p.xz, vec2(0.9, 0.7));
    highp vec2 sway = vec2(sin(phase), cos(phase * 0.7)) * _WaveAndDistance.z * 0.02 * weight;
    return vec3(p.x + sway.x, p.y, p.z + sway.y);
}
void main() {
    highp vec3 p = Wave(_glesVertex.xyz, _glesColor.a);
    // Dry to healthy colour from the mesh, shaded by the waving tint towards the tips.
    tint = vec4(_glesColor.rgb * mix(vec3(1.0), _WavingTint.rgb * 2.0, _glesColor.a * _WavingTint.a), 1.0);
    // Fades out towards the detail distance.
    highp vec3 offset = p - _CameraPosition.xyz;
    lowp float fade = clamp(2.0 * (1.0 - dot(offset, offset) * _CameraPosition.w), 0.0, 1.0);
    tint.a *= fade;
    gl_Position = glstate_matrix_mvp * vec4(p, 1.0);
    uv = _glesMultiTexCoord0.xy;
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * vec4(p, 1.0)).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp float _Cutoff;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
in mediump vec2 uv;
in lowp vec4 tint;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
void main() {
    lowp vec4 albedo = texture(_MainTex, uv) * tint;
    if (albedo.a < _Cutoff)
        discard;
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    fragColor = vec4(albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0))), 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
