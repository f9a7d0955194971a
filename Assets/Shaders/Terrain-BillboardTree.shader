// Far terrain trees: each quad stands on its tree's base and is spread along
// the picture camera's right and up by its corner offsets, so it shows the
// tree's picture from the side the camera looks at it. Seen from above a
// picture is as tall as the tree is wide, and the quad leans towards that.
Shader "Hidden/TerrainEngine/BillboardTree" {
    Properties {
        _MainTex ("Base (RGB) Alpha (A)", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue" = "AlphaTest" "IgnoreProjector" = "True" "RenderType" = "TreeBillboard" }
        Pass {
            Tags { "LightMode" = "ForwardBase" }
            Cull Off
            Program "vp" {
                SubProgram "gles3" { "!!GLES3#version 300 es
#ifdef VERTEX
in highp vec4 _glesVertex;
in lowp vec4 _glesColor;
in highp vec4 _glesMultiTexCoord0;
in highp vec4 _glesMultiTexCoord1;
uniform highp mat4 glstate_matrix_mvp;
uniform highp vec4 _TreeBillboardCameraRight;
uniform highp vec4 _TreeBillboardCameraUp;
uniform highp vec4 _TreeBillboardCameraPos;
uniform highp vec4 _TreeBillboardDistances;
out mediump vec2 uv;
out lowp vec4 tint;
void main() {
    highp vec4 pos = _glesVertex;
    highp vec2 offset = _glesMultiTexCoord1.xy;
    highp float above = _glesMultiTexCoord0.y;
    // Past the tree distance the quad collapses to a point.
    highp vec2 level = pos.xz - _TreeBillboardCameraPos.xz;
    if (dot(level, level) > _TreeBillboardDistances.x) {
        offset = vec2(0.0);
        above = 0.0;
    }
    highp float up = mix(offset.y, above, _TreeBillboardCameraPos.w);
    pos.xyz += _TreeBillboardCameraRight.xyz * offset.x + _TreeBillboardCameraUp.xyz * up;
    gl_Position = glstate_matrix_mvp * pos;
    uv = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);
    tint = _glesColor;
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
in mediump vec2 uv;
in lowp vec4 tint;
out lowp vec4 fragColor;
void main() {
    lowp vec4 picture = texture(_MainTex, uv);
    // The picture's background is clear.
    if (picture.a < 0.5)
        discard;
    fragColor = vec4(picture.rgb * tint.rgb, 1.0);
}
#endif
" }
            }
        }
    }
    Fallback Off
}
