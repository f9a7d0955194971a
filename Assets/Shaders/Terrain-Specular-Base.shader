// The Specular terrain type's distant ground: its base map with the
// specular-and-gloss base map's highlight.
Shader "Hidden/TerrainEngine/Splatmap/Specular-Base" {
    Properties {
        _Color ("Main Color", Color) = (1, 1, 1, 1)
        _MainTex ("Base (RGB) Gloss (A)", 2D) = "white" {}
        _SpecColor ("Specular Color", Color) = (0.5, 0.5, 0.5, 1)
        _Shininess ("Shininess", Range (0.03, 1)) = 0.078125
    }
    SubShader {
        Tags { "RenderType" = "Opaque" }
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
uniform lowp vec4 _SpecColor;
uniform mediump float _Shininess;
uniform highp vec3 _WorldSpaceCameraPos;
uniform lowp vec4 _LightColor0;
uniform mediump vec4 orvix_SHAr;
uniform mediump vec4 orvix_SHAg;
uniform mediump vec4 orvix_SHAb;
in mediump vec2 uv;
in mediump vec3 worldNormal;
in highp vec3 worldPos;
out lowp vec4 fragColor;
void main() {
    mediump vec3 n = normalize(worldNormal);
    highp vec3 toLight = _WorldSpaceLightPos0.xyz - worldPos * _WorldSpaceLightPos0.w;
    mediump float lambert = max(0.0, dot(n, normalize(toLight)));
    mediump vec4 n4 = vec4(n, 1.0);
    mediump vec3 ambient = vec3(dot(orvix_SHAr, n4), dot(orvix_SHAg, n4), dot(orvix_SHAb, n4));
    lowp vec4 albedo = texture(_MainTex, uv) * _Color;
    mediump vec3 halfway = normalize(normalize(toLight) + normalize(_WorldSpaceCameraPos - worldPos));
    mediump float highlight = pow(max(0.0, dot(n, halfway)), max(_Shininess, 0.03) * 128.0) * albedo.a;
    fragColor = vec4(albedo.rgb * (_LightColor0.rgb * lambert + max(ambient, vec3(0.0))) +
                     _LightColor0.rgb * _SpecColor.rgb * highlight * step(0.0, lambert), 1.0);
}
#endif
" }
            }
        }
        Pass {
            // Realtime GI's albedo: the base colour placed by the lightmap
            // UVs; it emits nothing.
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
    highp vec4 st = orvix_MetaVertexControl.x > 0.0 ? orvix_LightmapST : orvix_DynamicLightmapST;
    gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord1.xy * st.xy + st.zw, 0.0, 1.0);
    uv = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
uniform lowp sampler2D _MainTex;
uniform highp vec4 orvix_MetaFragmentControl;
uniform highp float orvix_OneOverOutputBoost;
uniform highp float orvix_MaxOutputValue;
in mediump vec2 uv;
out lowp vec4 fragColor;
void main() {
    if (orvix_MetaFragmentControl.x > 0.0) {
        highp vec3 albedo = clamp(texture(_MainTex, uv).rgb * _Color.rgb, 0.0, 1.0);
        fragColor = vec4(min(pow(albedo, vec3(orvix_OneOverOutputBoost)), vec3(orvix_MaxOutputValue)), 1.0);
    } else {
        fragColor = vec4(0.0);
    }
}
#endif
" }
            }
        }
    }
    Fallback Off
}
