// Each further four splat layers of a terrain, added onto the first pass.
Shader "Hidden/TerrainEngine/Splatmap/Standard-AddPass" {
    Properties {
        _Control ("Control (RGBA)", 2D) = "red" {}
        _Splat3 ("Layer 3 (A)", 2D) = "white" {}
        _Splat2 ("Layer 2 (B)", 2D) = "white" {}
        _Splat1 ("Layer 1 (G)", 2D) = "white" {}
        _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "Geometry-99" "IgnoreProjector" = "True" "RenderType" = "Opaque" "SplatCount" = "4" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            ZWrite Off ZTest LEqual
            Blend One One
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec3 _glesNormal;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 _Object2World;
uniform highp vec4 _Splat0_ST;
uniform highp vec4 _Splat1_ST;
uniform highp vec4 _Splat2_ST;
uniform highp vec4 _Splat3_ST;
out mediump vec2 controlUV;
out mediump vec4 uv01;
out mediump vec4 uv23;
out mediump vec3 worldNormal;
out highp vec3 worldPos;
void main() {
    gl_Position = glstate_matrix_mvp * _glesVertex;
    controlUV = _glesMultiTexCoord0.xy;
    uv01 = vec4(controlUV * _Splat0_ST.xy + _Splat0_ST.zw, controlUV * _Splat1_ST.xy + _Splat1_ST.zw);
    uv23 = vec4(controlUV * _Splat2_ST.xy + _Splat2_ST.zw, controlUV * _Splat3_ST.xy + _Splat3_ST.zw);
    worldNormal = mat3(_Object2World) * _glesNormal;
    worldPos = (_Object2World * _glesVertex).xyz;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _Control;
uniform lowp sampler2D _Splat0;
uniform lowp sampler2D _Splat1;
uniform lowp sampler2D _Splat2;
uniform lowp sampler2D _Splat3;
uniform highp vec4 _WorldSpaceLightPos0;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
in mediump vec2 controlUV;
in mediump vec4 uv01;
in mediump vec4 uv23;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
void main() {
    // Four layers weighed by the alphamap's channels; the passes add up.
    lowp vec4 weights = texture(_Control, controlUV);
    lowp vec3 albedo = weights.r * texture(_Splat0, uv01.xy).rgb + weights.g * texture(_Splat1, uv01.zw).rgb +
                       weights.b * texture(_Splat2, uv23.xy).rgb + weights.a * texture(_Splat3, uv23.zw).rgb;
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    fragColor = vec4(albedo * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0))), 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
