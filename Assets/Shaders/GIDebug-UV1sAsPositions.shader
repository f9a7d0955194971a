// The GI debug view's lightmap-UV layout: each vertex drawn where its
// second UV set places it in the lightmap (baked or realtime rectangle).
Shader "Hidden/GIDebug/UV1sAsPositions" {
    Properties {
        _Color ("Color", Color) = (1, 1, 1, 1)
        _StaticUV1 ("Baked UVs", Float) = 0
    }
    SubShader {
        Pass {
            Cull Off ZTest Always ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvix_LightmapST;
uniform highp vec4 orvix_DynamicLightmapST;
uniform highp float _StaticUV1;
void main() {
    highp vec4 st = _StaticUV1 > 0.0 ? orvix_LightmapST : orvix_DynamicLightmapST;
    gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord1.xy * st.xy + st.zw, 0.0, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 fragColor;
void main() { fragColor = _Color; }
#endif
" }
            }
        }
    }
    Fallback Off
}
