// The GI debug view's texture: RGBM textures are decoded with the range in
// _Decode_HDR.x (none when it is not positive), linear values shown on a
// gamma target are encoded for it. _Decode_HDR is a global: set per draw.
Shader "Hidden/GIDebug/TextureUV" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
        _StaticUV1 ("Baked UVs", Float) = 0
        _ConvertToLinearSpace ("Convert", Float) = 0
    }
    SubShader {
        Pass {
            Cull Off ZTest Always ZWrite Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in mediump vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 orvix_LightmapST;
uniform highp vec4 orvix_DynamicLightmapST;
uniform highp float _StaticUV1;
out highp vec2 uv;
void main() {
    highp vec4 st = _StaticUV1 > 0.0 ? orvix_LightmapST : orvix_DynamicLightmapST;
    gl_Position = glstate_matrix_mvp * _glesVertex;
    uv = _glesMultiTexCoord0.xy * st.xy + st.zw;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform highp vec4 _Decode_HDR;
uniform highp float _ConvertToLinearSpace;
in highp vec2 uv;
out lowp vec4 fragColor;
void main() {
    highp vec4 c = texture(_MainTex, uv);
    highp vec3 rgb = _Decode_HDR.x > 0.0 ? c.rgb * c.a * _Decode_HDR.x : c.rgb;
    if (_ConvertToLinearSpace > 0.0)
        rgb = pow(max(rgb, vec3(0.0)), vec3(1.0 / 2.2));
    fragColor = vec4(rgb, 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
